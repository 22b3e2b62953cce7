#pragma once
// /auth/v1: accounts, sessions and tokens of the local stack, as the hosted auth service gives them.

#include "core/server_context.h"

namespace veloria::server {

void installAuthApi(ServerContext &context);

} // namespace veloria::server
