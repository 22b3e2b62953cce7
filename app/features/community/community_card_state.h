#pragma once
// What a post card and a comment card share: the report reasons, and their writes (like, edit, delete,
// report), which run one at a time: a press while one runs is ignored. A write that worked emits changed(),
// which the page owning the card answers with a reload.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

namespace veloria {

class CommunityCardState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QStringList reportReasons READ reportReasons CONSTANT)
    // A write of this card is on its way; further presses are ignored until it answered.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;

    QStringList reportReasons() const;
    bool busy() const { return writing; }

signals:
    void busyChanged();
    void changed();
    void message(const QString &text, int durationMs);

protected:
    // Runs one write of this card unless another is running; true when it worked. A failure is logged
    // under label and shown nowhere. (Tasks start when made, so the write is made only once the card is
    // known to be free.)
    QCoro::Task<bool> write(std::function<QCoro::Task<void>()> start, QString label);

private:
    bool writing = false;
};

} // namespace veloria
