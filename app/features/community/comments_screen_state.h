#pragma once
// The comments of one post, kept current through its own "comments-realtime-<post id>" channel.

#include "core/keyed_list_model.h"
#include "features/community/community_card_state.h"
#include "models/comment_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class RealtimeChannel;

class CommentsScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString postId READ postId WRITE setPostId NOTIFY postIdChanged)
    Q_PROPERTY(veloria::KeyedListModel *commentsModel READ commentsModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY commentsChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    // A comment is on its way: the send button shows it and further presses are ignored.
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    explicit CommentsScreenState(QObject *parent = nullptr);
    ~CommentsScreenState() override;

    static QString channelName(const QString &postId)
    {
        return QStringLiteral("comments-realtime-") + postId;
    }
    // What a comment card shows: the comment's fields plus age, authorInitial, isOwner and isEdited.
    static QVariantMap commentView(const CommentModel &comment);

    QString postId() const { return post; }
    void setPostId(const QString &value);
    const QList<CommentModel> &comments() const { return list; }
    QVariantList commentViews() const;
    KeyedListModel *commentsModel() { return &rowsModel; }
    bool loading() const { return isLoading; }
    QString input() const { return text; }
    bool sending() const { return isSending; }
    void setInput(const QString &value);

    void start();
    QCoro::Task<void> loadComments();
    Q_INVOKABLE void reload() { loadComments(); }
    static const QString sendFailed;

    Q_INVOKABLE void sendComment() { send(); }
    QCoro::Task<void> send();
    bool isSubscribed() const;

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void postIdChanged();
    void commentsChanged();
    void inputChanged();
    void sendingChanged();
    void loaded();
    void clearFocus();
    // A blank send: the field keeps the keyboard, so the next keys still land in it.
    void keepFocus();
    void message(const QString &text, int durationMs);

private:
    void setupRealtime();

    QString post;
    QList<CommentModel> list;
    KeyedListModel rowsModel;
    bool isLoading = true;
    QString text;
    bool isSending = false;
    bool started = false;
    QPointer<RealtimeChannel> channel;
};

// One comment card: edit and delete for its author, report for everyone else (its writes as
// CommunityCardState runs them).
class CommentCardState : public CommunityCardState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap comment READ comment WRITE setComment NOTIFY commentChanged)

public:
    explicit CommentCardState(QObject *parent = nullptr);

    QVariantMap comment() const { return current; }
    void setComment(const QVariantMap &value);

    // An edit that is blank once trimmed is dropped.
    Q_INVOKABLE void edit(const QString &text) { editTask(text); }
    Q_INVOKABLE void remove() { removeTask(); }
    Q_INVOKABLE void report(const QString &reason) { reportTask(reason); }
    QCoro::Task<void> editTask(QString text);
    QCoro::Task<void> removeTask();
    QCoro::Task<void> reportTask(QString reason);

signals:
    void commentChanged();

private:
    QString commentId() const { return current.value(QStringLiteral("id")).toString(); }

    QVariantMap current;
};

} // namespace veloria
