#pragma once
// Waiting for a coroutine from plain test or benchmark code. QCoro::waitFor never returns when the task
// throws (its nested event loop is left running), so tests use this instead.

#include <QEventLoop>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace veloria::test {

// Runs the task in a nested event loop until it completes; rethrows what it threw.
template <typename T> T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result = co_await task;
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace veloria::test
