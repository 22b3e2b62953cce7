#pragma once
// Runs asynchronous jobs one after another, first in, first out. A job that fails does not block the next;
// its error goes to its own caller.

#include <QObject>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <utility>

namespace veloria {

class SerialChain : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // job: a callable returning QCoro::Task<T>; called when every earlier job has finished. Pass a named
    // lambda (std::move(job)): g++ 12 destroys a lambda temporary handed to a coroutine inside co_await
    // twice.
    template <typename Job> auto run(Job job) -> decltype(job())
    {
        using Result = typename decltype(job())::value_type;
        const quint64 ticket = nextTicket++;
        while (serving != ticket)
            co_await qCoro(this, &SerialChain::advanced);
        struct Release
        {
            SerialChain *chain;
            ~Release() { chain->release(); }
        } release{this};
        if constexpr (std::is_void_v<Result>)
            co_await job();
        else
            co_return co_await job();
    }

signals:
    void advanced();

private:
    void release()
    {
        ++serving;
        emit advanced();
    }

    quint64 nextTicket = 0;
    quint64 serving = 0;
};

} // namespace veloria
