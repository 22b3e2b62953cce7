#pragma once
// One post card: what it shows of a PostModel and the actions on it. Each action that changes data emits
// changed() after it worked, which the page owning the card answers with a reload.

#include "models/post_model.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

namespace veloria {

class PostCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The post as postView() gives it.
    Q_PROPERTY(QVariantMap post READ post WRITE setPost NOTIFY postChanged)
    Q_PROPERTY(QStringList reportReasons READ reportReasons CONSTANT)
    // A like, delete or report of this post is on its way; further presses are ignored until it answered.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit PostCardState(QObject *parent = nullptr);

    // What a card shows of a post, as of now: the post's fields plus age, authorInitial, isOwner,
    // isPrivate and commentsLabel.
    static QVariantMap postView(const PostModel &post);
    static QString commentsLabel(int count);
    // The avatar letter: the name's first letter upper-cased, or the product's when the name is empty.
    static QString initialOf(const QString &name);
    // Runs a community write for a card; false when it failed (logged under label, shown nowhere).
    static QCoro::Task<bool> attempt(QCoro::Task<void> write, QString label);

    QVariantMap post() const { return current; }
    void setPost(const QVariantMap &value);
    QStringList reportReasons() const;
    bool busy() const { return writing; }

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
    void busyChanged();
    void changed();
    void message(const QString &text, int durationMs);

private:
    QString postId() const { return current.value(QStringLiteral("id")).toString(); }
    // Runs one write of this card unless another is running; true when it worked.
    // (Tasks start when made, so the write is made only once the card is known to be free.)
    QCoro::Task<bool> write(std::function<QCoro::Task<void>()> start, QString label);

    QVariantMap current;
    bool writing = false;
};

} // namespace veloria
