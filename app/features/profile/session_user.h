#pragma once
// The signed-in user as the profile pages read it: none when signed out or before the client starts.

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"

#include <optional>

namespace veloria {

inline std::optional<User> sessionUser()
{
    auto &client = BackendClient::instance();
    return client.isInitialized() ? client.auth().currentUser() : std::nullopt;
}

} // namespace veloria
