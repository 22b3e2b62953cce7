#pragma once

namespace veloria::server {

class ServerContext;

// The data API under /rest/v1/<table>: reads, inserts, upserts, updates and deletes on the public schema.
void installRestApi(ServerContext &ctx);

} // namespace veloria::server
