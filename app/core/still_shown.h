#pragma once
// Screen states run their operations as coroutines; a result may arrive after the screen has closed. Take a
// StillShown at the start and test it after every co_await:
//
//     QCoro::Task<> JournalScreenState::load()
//     {
//         StillShown shown(this);
//         auto entries = co_await JournalService::list();
//         if (!shown) co_return;   // the screen closed meanwhile: drop the result
//         ...
//     }
//
// Never touch `this` after a co_await without this test.

#include <QObject>
#include <QPointer>

namespace veloria {

class StillShown
{
public:
    explicit StillShown(const QObject *state) : state_(state) {}
    explicit operator bool() const { return !state_.isNull(); }

private:
    QPointer<const QObject> state_;
};

} // namespace veloria
