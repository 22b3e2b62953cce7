#pragma once
// GET /bible/<reference>: the Bible look-up, public like the outside service it stands in for.

namespace veloria::server {

class ServerContext;

void installBibleApi(ServerContext &context);

} // namespace veloria::server
