#pragma once
// Shared by the client's integration tests: a client on the fixture stack with its own secret folder, and
// waiting on coroutines from test functions.

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QUuid>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria::test {

// The fixture stack's settings; secretService keeps each test's stored session apart.
BackendConfig stackConfig(const QString &secretService = {});

// A fresh client initialised on the fixture stack (or on config).
std::unique_ptr<BackendClient> newClient(const BackendConfig &config);

// Runs the task in a nested event loop until it completes; rethrows what it threw. (QCoro::waitFor leaves
// its loop running forever when the task throws.)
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

inline QJsonValue await(QueryBuilder &query)
{
    return await(query.execute());
}

// Runs the task expecting it to throw E; gives the error.
template <typename E, typename T> E awaitError(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const E &error) {
        return error;
    }
    throw std::runtime_error("expected an error, got none");
}

inline QString uniqueName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

inline QString randomEmailAddress()
{
    return uniqueName(QStringLiteral("user-")) + QStringLiteral("@example.test");
}

} // namespace veloria::test
