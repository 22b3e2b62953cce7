#pragma once
// One post card: what it shows of a PostModel and the actions on it (its writes as CommunityCardState
// runs them). The profile shows the user's posts with the same card.

#include "features/community/community_card_state.h"
#include "models/post_model.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class PostCardState : public CommunityCardState
{
    Q_OBJECT
    QML_ELEMENT
    // The post as postView() gives it.
    Q_PROPERTY(QVariantMap post READ post WRITE setPost NOTIFY postChanged)

public:
    explicit PostCardState(QObject *parent = nullptr);

    // What a card shows of a post, as of now: the post's fields plus age, authorInitial, isOwner,
    // isPrivate and commentsLabel.
    static QVariantMap postView(const PostModel &post);
    static QString commentsLabel(int count);
    // The avatar letter: the name's first letter upper-cased, or the product's when the name is empty.
    static QString initialOf(const QString &name);

    QVariantMap post() const { return current; }
    void setPost(const QVariantMap &value);

    Q_INVOKABLE void toggleLike();
    Q_INVOKABLE void openComments();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void report(const QString &reason);

    // The same as tasks, for tests.
    QCoro::Task<void> toggleLikeTask();
    QCoro::Task<void> openCommentsTask();
    QCoro::Task<void> editTask();
    QCoro::Task<void> removeTask();
    QCoro::Task<void> reportTask(QString reason);

signals:
    void postChanged();

private:
    QString postId() const { return current.value(QStringLiteral("id")).toString(); }

    QVariantMap current;
};

} // namespace veloria
