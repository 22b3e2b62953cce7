#pragma once
// The Word Focus page: no session, running, finished. The time shown is always computed from the stored end
// time; the one-second ticker only asks for a redraw, so the page is right after sleep or background.

#include "services/word_focus_service.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class WordFocusScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "none", "running" or "finished" once loaded.
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(bool completing READ completing NOTIFY changed)
    Q_PROPERTY(int selectedMinutes READ selectedMinutes WRITE setSelectedMinutes NOTIFY changed)
    Q_PROPERTY(QString intention READ intention WRITE setIntention NOTIFY changed)
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY changed)
    Q_PROPERTY(QString sessionIntention READ sessionIntention NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString lead READ lead NOTIFY changed)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY ticked)
    Q_PROPERTY(double progress READ progress NOTIFY ticked)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY changed)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY changed)

public:
    explicit WordFocusScreenState(QObject *parent = nullptr);
    ~WordFocusScreenState() override;

    QString phase() const;
    bool loading() const { return loading_; }
    bool starting() const { return starting_; }
    bool completing() const { return completing_; }
    int selectedMinutes() const { return selectedMinutes_; }
    void setSelectedMinutes(int minutes);
    QString intention() const { return intention_; }
    void setIntention(const QString &text);
    QString summary() const { return summary_; }
    void setSummary(const QString &text);
    QString sessionIntention() const { return session_ ? session_->intention() : QString(); }
    QString heading() const;
    QString lead() const;
    QString timeLabel() const
    {
        return timeLabel(session_ ? session_->remaining() : std::chrono::milliseconds(0));
    }
    double progress() const;
    bool hasPhoto() const { return photo_.has_value(); }
    bool canComplete() const;

    // mm:ss, seconds truncated; minutes at least two digits.
    static QString timeLabel(std::chrono::milliseconds remaining);
    // 0 at the start, 1 at the end.
    static double progress(const WordFocusSession &session);
    // The picked image scaled to at most 1400 px wide, as JPEG at quality 72, in Base64. Throws when the
    // file cannot be read as an image.
    static QString encodePhoto(const QString &path);

    QCoro::Task<void> restore();
    QCoro::Task<void> start();
    // After the confirmation dialog answered "End session".
    QCoro::Task<void> cancel();
    QCoro::Task<void> complete();

    Q_INVOKABLE void begin() { start(); }
    Q_INVOKABLE void end() { cancel(); }
    Q_INVOKABLE void finish() { complete(); }
    // The file the desktop's image dialog gave.
    Q_INVOKABLE void usePhoto(const QUrl &file);
    // Closes the page with true after the completion dialog.
    Q_INVOKABLE void close();
    // The app came back to the foreground.
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void ticked();
    void message(const QString &text, int durationMs);
    // Completion stored: the page shows its dialog, then calls close().
    void completed();

private:
    void startTicker();
    bool finished() const;

    std::optional<WordFocusSession> session_;
    QTimer ticker;
    int selectedMinutes_ = 15;
    QString intention_, summary_;
    std::optional<QString> photo_;
    bool starting_ = false;
    bool loading_ = true;
    bool completing_ = false;
};

class WordFocusHistoryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // Per record: title, subtitle, intention, reflection, photo (a data URL or ""), photoBroken.
    Q_PROPERTY(QVariantList records READ records NOTIFY changed)

public:
    explicit WordFocusHistoryState(QObject *parent = nullptr);

    bool loading() const { return loading_; }
    bool failed() const { return failed_; }
    QVariantList records() const { return records_; }

    // One archive record as a card shows it.
    static QVariantMap card(const QJsonObject &record);
    QCoro::Task<void> load();

signals:
    void changed();

private:
    bool loading_ = true;
    bool failed_ = false;
    QVariantList records_;
};

} // namespace veloria
