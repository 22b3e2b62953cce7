#pragma once

namespace veloria::server {

class ServerContext;

// Serves /realtime/v1/websocket: Phoenix channels carrying row changes of the published tables.
void installRealtime(ServerContext &ctx);

} // namespace veloria::server
