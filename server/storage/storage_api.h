#pragma once
// /storage/v1: upload (POST, PUT) and public download of objects in the buckets the schema declares.
// Object rows live in storage.objects and are written as the caller, so the bucket's policies decide who
// may write where; the bytes live under <data dir>/storage/<bucket>/<name>.

namespace veloria::server {

class ServerContext;

void installStorageApi(ServerContext &context);

} // namespace veloria::server
