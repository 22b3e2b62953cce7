#pragma once
// withTimeout(task, limit): the task's result, or TimeoutError when it takes longer than the limit. The task
// itself keeps running to its end; its late result or error is dropped.

#include "core/errors.h"

#include <QObject>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace veloria {

namespace detail {

// Whichever comes first, the task's end or the limit, resumes the waiting coroutine; the other finds it done.
class Race : public QObject
{
    Q_OBJECT
public:
    bool finished = false;
    bool timedOut = false;
    std::exception_ptr error;
    void finish(bool byTimeout);

signals:
    void done();
};

} // namespace detail

template <typename T> QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto race = std::make_shared<detail::Race>();
    auto value = std::make_shared<std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>>();

    // Runs the task to its end, even after the limit has passed; keeps only the first outcome.
    auto runner = [](QCoro::Task<T> task, std::shared_ptr<detail::Race> race,
                     decltype(value) value) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                if (!race->finished)
                    value->emplace(true);
            } else {
                auto result = co_await std::move(task);
                if (!race->finished)
                    value->emplace(std::move(result));
            }
        } catch (...) {
            if (!race->finished)
                race->error = std::current_exception();
        }
        race->finish(false);
    };
    runner(std::move(task), race, value);

    if (!race->finished) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, race.get(), [race] { race->finish(true); });
        timer.start(limit);
        co_await qCoro(race.get(), &detail::Race::done);
    }

    if (race->timedOut)
        throw TimeoutError();
    if (race->error)
        std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(**value);
}

} // namespace veloria
