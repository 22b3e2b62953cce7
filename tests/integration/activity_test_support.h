#pragma once
// Shared by the activity and Bible integration tests: the process-wide client on a stack and new users.

#include "client_test_support.h"
#include "core/backend/auth_client.h"

#include <QJsonArray>

namespace veloria::test {

inline const QString password = QStringLiteral("pass word 1");

// (Re)initialises the process-wide client, with a session store of its own so parallel tests stay apart.
inline void initClient(BackendConfig config = stackConfig())
{
    await(BackendClient::instance().initialize(config));
}

// Signs a new user up (and in); gives the id.
inline QString signUpFresh(QString *email = nullptr)
{
    const QString address = randomEmailAddress();
    if (email)
        *email = address;
    const auto response = await(BackendClient::instance().auth().signUp(address, password));
    return response.user->id;
}

inline QJsonArray selectAll(const QString &table, const QString &userId)
{
    return await(BackendClient::instance()
                     .from(table)
                     .select()
                     .eq(QStringLiteral("user_id"), userId)
                     .limit(100000)
                     .execute())
        .toArray();
}

} // namespace veloria::test
