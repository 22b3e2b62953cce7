#pragma once
// Shared by the client's integration tests: a client on the fixture stack with its own secret folder, and
// waiting on coroutines from test functions.

#include "core/backend/backend_client.h"
#include "core/backend/query_builder.h"
#include "task_wait.h"

#include <QSignalSpy>
#include <QUuid>
#include <memory>
#include <qcoro/qcorotask.h>

namespace veloria::test {

// The settings of the stack VELORIA_STACK_DIR names (the fixture's); secretService keeps each test's stored
// session apart.
BackendConfig stackConfig(const QString &secretService = {});

// A fresh client initialised on the fixture stack (or on config).
std::unique_ptr<BackendClient> newClient(const BackendConfig &config);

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

// A stack of a test's own beside the fixture's (e.g. with "--confirm-email"), in a data folder of its own
// that is laid out as the app expects it; stopped and removed again when it goes away. Needs
// VELORIA_SERVER_BIN and VELORIA_STACK_SCRIPT (set by ctest); started() is false without them or when the
// start failed.
class OwnStack
{
public:
    explicit OwnStack(const QStringList &options);
    ~OwnStack();
    OwnStack(const OwnStack &) = delete;
    OwnStack &operator=(const OwnStack &) = delete;

    bool started() const { return running; }
    // Stops it, and starts it again on the same port with its data kept (offline tests).
    bool stop();
    bool restart();
    // Read the way the app reads it: the "local" build setting under this stack's XDG_DATA_HOME.
    BackendConfig config() const;
    // The stack's data folder (outbox/, client.json, ...).
    QString dataDir() const;

private:
    int run(const QStringList &arguments) const;

    QString script;
    QString xdg;
    bool running = false;
};

// Goes through the stack's development sign-in page the way a person would (open it, fill in the e-mail,
// submit) and gives the address the browser is finally sent to (veloria://login-callback?code=...).
QUrl signInOnDevelopmentPage(const QUrl &authorize, const QString &email);

inline QString uniqueName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

inline QString randomEmailAddress()
{
    return uniqueName(QStringLiteral("user-")) + QStringLiteral("@example.test");
}

} // namespace veloria::test
