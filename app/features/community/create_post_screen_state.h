#pragma once
// The post editor, for a new post or (given a post id) one of the user's own. It closes with true once the
// post is stored.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class CreatePostScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString postId READ postId WRITE setPostId NOTIFY modeChanged)
    Q_PROPERTY(QString initialContent WRITE setInitialContent READ content NOTIFY contentChanged)
    Q_PROPERTY(QString initialType WRITE setInitialType READ category NOTIFY categoryChanged)
    Q_PROPERTY(QString initialVisibility WRITE setInitialVisibility READ visibility NOTIFY visibilityChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString visibility READ visibility WRITE setVisibility NOTIFY visibilityChanged)
    Q_PROPERTY(bool publishing READ publishing NOTIFY publishingChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY modeChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY modeChanged)
    // [{value, label}] in the order offered.
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY categoryChanged)

public:
    explicit CreatePostScreenState(QObject *parent = nullptr);

    QString postId() const { return id; }
    void setPostId(const QString &value);
    void setInitialContent(const QString &value) { setContent(value); }
    void setInitialType(const QString &value)
    {
        setCategory(value.isEmpty() ? QStringLiteral("general") : value);
    }
    void setInitialVisibility(const QString &value)
    {
        setVisibility(value.isEmpty() ? QStringLiteral("public") : value);
    }
    QString content() const { return text; }
    void setContent(const QString &value);
    QString category() const { return kind; }
    void setCategory(const QString &value);
    QString visibility() const { return audience; }
    void setVisibility(const QString &value);
    bool publishing() const { return busy; }
    bool editMode() const { return !id.isEmpty(); }
    QString title() const;
    QString heading() const;
    QString buttonText() const;
    QVariantList categories() const;
    int categoryIndex() const;

    // Shown when storing the post failed; the backend's own text goes to the log, not to the user.
    static const QString publishFailed;

    Q_INVOKABLE void publishPost() { publish(); }
    QCoro::Task<void> publish();

signals:
    void modeChanged();
    void contentChanged();
    void categoryChanged();
    void visibilityChanged();
    void publishingChanged();
    void message(const QString &text, int durationMs);
    // Ask the view to drop the keyboard focus.
    void clearFocus();

private:
    QString id;
    QString text;
    QString kind = QStringLiteral("general");
    QString audience = QStringLiteral("public");
    bool busy = false;
};

} // namespace veloria
