#pragma once
// The feedback form: category, message, sending, and the checks before anything is sent.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class FeedbackScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString messageText READ messageText WRITE setMessageText NOTIFY messageTextChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    static constexpr int messageDurationMs = 4000;
    static constexpr int maxLength = 2000;

    explicit FeedbackScreenState(QObject *parent = nullptr);

    QString category() const { return categoryValue; }
    // "problem" or "suggestion"; anything else is ignored.
    void setCategory(const QString &value);
    QString messageText() const { return typed; }
    void setMessageText(const QString &value);
    bool sending() const { return busy; }

    Q_INVOKABLE void submit() { runSubmit(); }
    QCoro::Task<void> runSubmit();
    // The thank-you dialog was closed: the page goes.
    Q_INVOKABLE void finish();

signals:
    void categoryChanged();
    void messageTextChanged();
    void sendingChanged();
    void message(const QString &text, int durationMs);
    // Sent: the view shows the thank-you dialog.
    void sent();

private:
    void setSending(bool value);

    QString categoryValue = QStringLiteral("problem");
    QString typed;
    bool busy = false;
};

} // namespace veloria
