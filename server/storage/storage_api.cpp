/*
 * Serves the object storage endpoints: uploads, public, authenticated and signed downloads,
 * listings, removals, moves and signed-URL creation. installStorageApi registers one handler per
 * method and prefix, and each handler dispatches onto the helpers in the anonymous namespace. Most
 * handlers turn the still-encoded URL tail into an ObjectPath plus its storage.buckets row through
 * locateObject. They then read or write storage.objects inside a transaction run with the caller's
 * claims, and keep the file at dataDir/storage/<bucket>/<name> in step with that row. Every
 * failure is answered in the shape built by storageError.
 */
#include "storage_api.h"

#include "core/database.h"
#include "core/jwt.h"
#include "core/server_context.h"
#include "multipart_form.h"
#include "object_path.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryFile>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>

namespace veloria::server {

namespace {

// Handlers cut request.path at this prefix's length, plus the length of "list/" or "sign/" where
// they apply, to get the still percent-encoded bucket and object path.
const QByteArray objectPrefix = "/storage/v1/object/";
// objectPrefix followed by "public/"; publicDownload cuts the request path at this length.
const QByteArray publicPrefix = "/storage/v1/object/public/";

// Uploads are limited to this whatever a bucket allows; a bucket may set a lower limit.
constexpr qint64 maxObjectBytes = 5 * 1024 * 1024;
// Buckets that name no types take pictures only.
const QStringList defaultAllowedTypes = {QStringLiteral("image/*")};

// The hosted storage service's error form: HTTP 400 (500 for its own faults) and the real status in the
// body's "statusCode".
HttpResponse storageError(int statusCode, const QString &code, const QString &error, const QString &message)
{
    // Example: storageError(404, ...) answers HTTP 400 with "statusCode":"404" in the body; only
    // 500 passes through as the real HTTP status. The body carries the status as a string, not a
    // number.
    return HttpResponse::json(statusCode == 500 ? 500 : 400,
                              QJsonObject{{"statusCode", QString::number(statusCode)},
                                          {"code", code},
                                          {"error", error},
                                          {"message", message}});
}

HttpResponse bucketNotFound()
{
    // Also the answer when parseObjectPath rejects the bucket segment, and when an insert hits a
    // foreign-key failure on bucket_id.
    return storageError(404, "NoSuchBucket", "Bucket not found", "Bucket not found");
}

HttpResponse objectNotFound()
{
    return storageError(404, "NoSuchKey", "not_found", "Object not found");
}

HttpResponse invalidKey(const QByteArray &rawPath)
{
    // The echoed raw path is cut to 200 characters so an oversized request cannot produce an
    // oversized message.
    return storageError(400, "InvalidKey", "InvalidKey",
                        "Invalid key: " + QString::fromUtf8(rawPath).left(200));
}

HttpResponse invalidRequest(const QString &message)
{
    return storageError(400, "InvalidRequest", "InvalidRequest", message);
}

HttpResponse internalError()
{
    return storageError(500, "InternalError", "Internal", "Internal server error");
}

// An object's path runs through a file, or names a folder, of another object.
struct PathTaken : std::exception
{
};

// The parts of a storage.buckets row that upload and the downloads consult.
struct Bucket
{
    bool isPublic = false;
    qint64 sizeLimit = 0; // 0: none of its own
    QStringList allowedTypes;
};

std::optional<Bucket> loadBucket(const QString &id)
{
    // The coalesce calls make a missing size limit read as 0 and a missing type list read as an
    // empty JSON array, so the parsing below never meets a null.
    DbResult result = Database::forThisThread().exec(
        "select public, coalesce(file_size_limit, 0), coalesce(array_to_json(allowed_mime_types), '[]')"
        " from storage.buckets where id = $1",
        {id.toUtf8()});
    if (result.rows() == 0)
        return std::nullopt;
    Bucket bucket;
    // Postgres sends a boolean in text form as "t" or "f"; any value other than "t" reads as
    // private.
    bucket.isPublic = result.value(0, 0) == "t";
    bucket.sizeLimit = result.value(0, 1).toLongLong();
    for (const QJsonValue &type : QJsonDocument::fromJson(result.value(0, 2)).array())
        bucket.allowedTypes.append(type.toString().toLower());
    return bucket;
}

// The object a URL path names and its bucket, or the answer when there is no such bucket or the path is
// invalid.
struct LocatedObject
{
    // On success, path and bucket are both set and refusal is left default-constructed; on failure
    // only refusal is meaningful.
    std::optional<ObjectPath> path;
    std::optional<Bucket> bucket;
    HttpResponse refusal;
};

// The bucket row is loaded for every located request, so an unknown bucket answers 404
// NoSuchBucket before any object lookup or policy check.
LocatedObject locateObject(const QByteArray &rawPath)
{
    const ParsedObjectPath parsed = parseObjectPath(rawPath);
    if (!parsed.path)
        return {{}, {}, parsed.error == ObjectPathError::BadBucket ? bucketNotFound() : invalidKey(rawPath)};
    auto bucket = loadBucket(parsed.path->bucket);
    if (!bucket)
        return {{}, {}, bucketNotFound()};
    return {parsed.path, bucket, {}};
}

bool typeAllowed(const QString &type, const QStringList &allowed)
{
    for (const QString &pattern : allowed) {
        if (pattern == type)
            return true;
        if (pattern.endsWith(QLatin1String("/*")) && type.startsWith(pattern.chopped(1)))
            return true;
    }
    return false;
}

// Values that end up in response headers: printable ASCII only, or they are not taken.
bool isHeaderSafe(const QByteArray &value)
{
    // Empty values and values over 200 bytes are refused, so an absent eTag or type falls back to
    // the default that the caller supplies.
    if (value.isEmpty() || value.size() > 200)
        return false;
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

// "3600" (the form field) or "max-age=3600" (the header) as the header the download answers with.
QByteArray cacheControlFrom(QByteArray value)
{
    // Examples: "3600" becomes "max-age=3600"; " max-age=60 " is trimmed and kept as it is; an
    // empty value becomes "no-cache", as does a value containing a control character.
    value = value.trimmed();
    if (value.isEmpty())
        return "no-cache";
    bool numeric = false;
    value.toLongLong(&numeric);
    if (numeric)
        return "max-age=" + value;
    return isHeaderSafe(value) ? value : QByteArray("no-cache");
}

// Joins the strings as they are. The name must already have passed parseObjectPath, so it has no
// "." or ".." parts; upload also checks the cleaned path against the bucket folder.
QString objectFilePath(const ServerConfig &config, const ObjectPath &path)
{
    return config.dataDir + "/storage/" + path.bucket + '/' + path.name;
}

// The file bytes and the headers to store with them, read from either request form; cacheControl
// has already been normalised by cacheControlFrom.
struct Upload
{
    QByteArray data;
    QByteArray contentType;
    QByteArray cacheControl;
    QJsonObject userMetadata;
};

// The raw body with its headers, or the client's multipart form. Nothing when the form is malformed.
std::optional<Upload> readUpload(const HttpRequest &request)
{
    // No boundary means the body is the file itself, and its type, cache and metadata come from
    // headers. x-metadata is base64-encoded JSON, and anything that does not decode to an object
    // becomes an empty object.
    const QByteArray boundary = multipartBoundary(request.header("content-type"));
    if (boundary.isEmpty()) {
        Upload upload{request.body,
                      request.header("content-type"),
                      cacheControlFrom(request.header("cache-control")),
                      {}};
        const QByteArray encodedMetadata = request.header("x-metadata");
        if (!encodedMetadata.isEmpty())
            upload.userMetadata = QJsonDocument::fromJson(QByteArray::fromBase64(encodedMetadata)).object();
        return upload;
    }
    auto form = parseMultipartForm(request.body, boundary);
    // A form with no file part is refused as a whole, even when its other fields parse.
    if (!form || !form->file)
        return std::nullopt;
    // In the form, "metadata" is plain JSON, not base64 as in the header form; a missing
    // cacheControl field gives "no-cache".
    return Upload{form->file->data, form->file->contentType,
                  cacheControlFrom(form->fields.value("cacheControl")),
                  QJsonDocument::fromJson(form->fields.value("metadata")).object()};
}

// The order is: locate the object, read the body, check size and type, check the path stays inside
// the bucket, write a temporary file, then write the row and move the file in one transaction.
// update is true for PUT.
HttpResponse upload(const ServerContext &context, const HttpRequest &request, const Caller &caller,
                    bool update)
{
    // POST and PUT both carry the encoded object path directly after objectPrefix.
    const QByteArray rawPath = request.path.mid(objectPrefix.size());
    const LocatedObject located = locateObject(rawPath);
    if (!located.path)
        return located.refusal;
    const ObjectPath &path = *located.path;
    const auto &bucket = located.bucket;

    auto upload = readUpload(request);
    if (!upload)
        return invalidRequest("The multipart form has no file or is malformed");

    // Examples: a bucket limit of 10 MiB gives 5 MiB; a limit of 1 MiB gives 1 MiB; 0 gives 5 MiB.
    const qint64 limit = bucket->sizeLimit > 0 ? std::min(bucket->sizeLimit, maxObjectBytes) : maxObjectBytes;
    if (upload->data.size() > limit)
        return storageError(413, "EntityTooLarge", "Payload too large",
                            "The object exceeded the maximum allowed size");

    if (upload->contentType.isEmpty())
        upload->contentType = "application/octet-stream";
    // Example: "Image/PNG; charset=x" gives "image/png" for matching, while the full header value
    // is what gets stored.
    const QString baseType = QString::fromLatin1(upload->contentType.split(';').front()).trimmed().toLower();
    const QStringList &allowed = bucket->allowedTypes.isEmpty() ? defaultAllowedTypes : bucket->allowedTypes;
    // The full value is checked as well as the base type, because sendObject sends it back as
    // Content-Type.
    if (!isHeaderSafe(upload->contentType) || !typeAllowed(baseType, allowed))
        return storageError(415, "InvalidMimeType", "invalid_mime_type",
                            QStringLiteral("mime type %1 is not supported").arg(baseType.left(100)));

    // PUT always upserts; POST upserts only with x-upsert "true", compared after trimming and
    // lowercasing.
    const bool upsert = update || request.header("x-upsert").trimmed().toLower() == "true";
    const QString target = objectFilePath(context.config(), path);
    const QString bucketRoot = QDir::cleanPath(context.config().dataDir + "/storage/" + path.bucket);
    // The path was checked part by part; this is the last word before anything is written.
    if (!QDir::cleanPath(target).startsWith(bucketRoot + '/'))
        return invalidKey(rawPath);
    // The eTag is the quoted hex MD5 of the bytes, the same string sendObject later compares with
    // If-None-Match; size and contentLength both hold the byte count.
    const QJsonObject metadata{
        {"eTag", QStringLiteral("\"%1\"").arg(QString::fromLatin1(
                     QCryptographicHash::hash(upload->data, QCryptographicHash::Md5).toHex()))},
        {"size", upload->data.size()},
        {"mimetype", QString::fromLatin1(upload->contentType)},
        {"cacheControl", QString::fromLatin1(upload->cacheControl)},
        {"lastModified", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {"contentLength", upload->data.size()},
        {"httpStatusCode", 200},
    };

    // The bytes go to a temporary file first and take the object's place only once its row is written; a
    // refused or failed upload leaves nothing behind and the stored object as it was.
    const QString incoming = context.config().dataDir + "/storage/.incoming";
    // A failure here shows up below as the temporary file failing to open.
    QDir().mkpath(incoming);
    // QTemporaryFile replaces the XXXXXX with a unique suffix and deletes the file when it goes
    // out of scope, unless auto-remove is turned off after the move.
    QTemporaryFile file(incoming + "/upload-XXXXXX");
    if (!file.open() || file.write(upload->data) != upload->data.size() || !file.flush()) {
        qWarning() << "storage: cannot write" << file.fileName() << file.errorString();
        return internalError();
    }

    // Checked before the move, so that a failure after it removes only a file this upload created;
    // an overwritten file's old bytes are not restored.
    const bool existed = QFileInfo::exists(target);
    bool placed = false;
    QString id;
    try {
        // The rename happens inside the transaction lambda, after the row is written: a refused
        // insert throws before any file moves, and anything thrown after the move sends control to
        // the catch blocks below.
        Database::forThisThread().transactionAs(caller.claims, [&] {
            QByteArray sql = "insert into storage.objects (bucket_id, name, metadata, user_metadata, version)"
                             " values ($1, $2, $3::jsonb, $4::jsonb, gen_random_uuid()::text)";
            // Without upsert, an existing (bucket_id, name) row makes the insert fail with 23505,
            // answered as 409. With upsert, the existing row keeps its id and gets the new
            // metadata and a new version.
            if (upsert)
                sql += " on conflict (bucket_id, name) do update set metadata = excluded.metadata,"
                       " user_metadata = excluded.user_metadata, version = excluded.version,"
                       " owner = excluded.owner, owner_id = excluded.owner_id, updated_at = now(),"
                       " last_accessed_at = now()";
            sql += " returning id";
            DbResult result = Database::forThisThread().exec(
                sql, {path.bucket.toUtf8(), path.name.toUtf8(),
                      QJsonDocument(metadata).toJson(QJsonDocument::Compact),
                      QJsonDocument(upload->userMetadata).toJson(QJsonDocument::Compact)});
            // The row's id as text, answered as "Id".
            id = QString::fromLatin1(result.value(0, 0));
            // Thrown when a parent component is an existing file, so mkpath fails, or when the
            // target itself is a folder, for example uploading "a" while "a/b.jpg" exists.
            if (!QDir().mkpath(QFileInfo(target).path()) || QFileInfo(target).isDir())
                throw PathTaken();
            // std::rename returns nonzero on failure; the temporary file then stays where it was
            // and is removed when it goes out of scope.
            if (std::rename(QFile::encodeName(file.fileName()).constData(),
                            QFile::encodeName(target).constData()))
                throw std::runtime_error("cannot move the uploaded file into place");
            // The temporary name no longer exists after the rename, so the destructor must not try
            // to remove it.
            file.setAutoRemove(false);
            placed = true;
        });
    } catch (const PathTaken &) {
        // PathTaken is thrown before the rename, so no file needs cleaning up.
        return storageError(400, "InvalidKey", "InvalidKey", "The object path is taken by a folder or file");
    } catch (const DbError &e) {
        // Removes the file only if this upload created it; an overwritten object's earlier bytes
        // are already gone.
        if (placed && !existed)
            QFile::remove(target);
        // Postgres SQLSTATE codes: 23505 is a unique violation, 42501 insufficient privilege (a
        // refusal by the bucket's policies), and 23503 a foreign-key violation.
        if (e.sqlState == "23505")
            return storageError(409, "KeyAlreadyExists", "Duplicate", "The resource already exists");
        if (e.sqlState == "42501")
            return storageError(403, "AccessDenied", "Unauthorized", e.message);
        if (e.sqlState == "23503")
            return bucketNotFound();
        qWarning() << "storage: upload failed" << e.sqlState << e.message;
        return internalError();
    } catch (const std::exception &e) {
        if (placed && !existed)
            QFile::remove(target);
        qWarning() << "storage: upload failed" << e.what();
        return internalError();
    }

    // Key is the decoded bucket and name joined by '/'.
    return HttpResponse::json(200, QJsonObject{{"Id", id}, {"Key", path.bucket + '/' + path.name}});
}

// The stored bytes of an object whose row the caller may see, with the headers its upload set.
HttpResponse sendObject(const ServerContext &context, const HttpRequest &request, const ObjectPath &path,
                        const QJsonObject &metadata)
{
    // A missing file is answered as a missing object, even when its row exists.
    QFile file(objectFilePath(context.config(), path));
    if (!file.open(QIODevice::ReadOnly))
        return objectNotFound();

    HttpResponse response;
    const QByteArray eTag = metadata.value("eTag").toString().toLatin1();
    // If-None-Match is compared byte for byte with the stored quoted eTag; a match answers 304
    // with only the ETag header and no body.
    if (isHeaderSafe(eTag)) {
        response.addHeader("ETag", eTag);
        if (request.header("if-none-match") == eTag) {
            response.status = 304;
            return response;
        }
    }
    const QByteArray type = metadata.value("mimetype").toString().toLatin1();
    const QByteArray cacheControl = metadata.value("cacheControl").toString().toLatin1();
    // Each stored value is checked again before it becomes a header; a missing or unsafe one gets
    // the fallback.
    response.addHeader("Content-Type", isHeaderSafe(type) ? type : QByteArray("application/octet-stream"));
    response.addHeader("Cache-Control", isHeaderSafe(cacheControl) ? cacheControl : QByteArray("no-cache"));
    // upload writes lastModified in ISO form with milliseconds; here it is converted to the HTTP
    // date form in UTC, with English day and month names from QLocale::c(). An unparseable value
    // leaves the header out.
    const QDateTime modified =
        QDateTime::fromString(metadata.value("lastModified").toString(), Qt::ISODateWithMs);
    if (modified.isValid())
        response.addHeader(
            "Last-Modified",
            QLocale::c().toString(modified.toUTC(), "ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1());
    // Stored types are the uploader's word: browsers must not guess another.
    response.addHeader("X-Content-Type-Options", "nosniff");
    // ?download[=name] asks the browser to save the file rather than show it.
    const QUrlQuery query(QString::fromUtf8(request.query));
    if (query.hasQueryItem("download")) {
        // Examples: "?download" uses the last path segment, such as "file.jpg";
        // "?download=report.pdf" uses that name. A name containing a quote or any
        // non-printable-ASCII byte gives a bare "attachment".
        QByteArray name = query.queryItemValue("download", QUrl::FullyDecoded).toUtf8();
        if (name.isEmpty())
            name = path.name.section(u'/', -1).toUtf8();
        response.addHeader("Content-Disposition", isHeaderSafe(name) && !name.contains('"')
                                                      ? "attachment; filename=\"" + name + '"'
                                                      : QByteArray("attachment"));
    }
    // The whole file is read into memory; uploads keep it within maxObjectBytes.
    response.body = file.readAll();
    return response;
}

// The object's metadata when its row exists, read as the caller (so the bucket's policies decide) or, with
// no caller, as the stack itself.
std::optional<QJsonObject> objectMetadata(const ObjectPath &path, const Caller *caller)
{
    // Stays empty when no row is visible, so callers answer 404 both for a missing object and for
    // one the caller may not see.
    std::optional<QJsonObject> found;
    const auto read = [&] {
        DbResult row = Database::forThisThread().exec(
            "select metadata from storage.objects where bucket_id = $1 and name = $2",
            {path.bucket.toUtf8(), path.name.toUtf8()});
        if (row.rows() > 0)
            found = QJsonDocument::fromJson(row.value(0, 0)).object();
    };
    // With a caller, the read runs inside a transaction carrying its claims; nullptr is passed
    // only by the public and signed downloads, after their own checks.
    if (caller)
        Database::forThisThread().transactionAs(caller->claims, read);
    else
        read();
    return found;
}

HttpResponse publicDownload(const ServerContext &context, const HttpRequest &request)
{
    const LocatedObject located = locateObject(request.path.mid(publicPrefix.size()));
    if (!located.path)
        return located.refusal;
    const ObjectPath &path = *located.path;
    // The refusal is the same 404 a missing object gets.
    if (!located.bucket->isPublic) // private objects are not served without a signed request
        return objectNotFound();
    // Read with no caller: the bucket being public is the permission.
    const auto metadata = objectMetadata(path, nullptr);
    return metadata ? sendObject(context, request, path, *metadata) : objectNotFound();
}

// GET /object/<bucket>/<path> (or /object/authenticated/...) with the caller's token: served when the
// bucket's policies let the caller see the object, public bucket or not.
HttpResponse authenticatedDownload(const ServerContext &context, const HttpRequest &request,
                                   const Caller &caller)
{
    QByteArray rawPath = request.path.mid(objectPrefix.size());
    // Strips the optional "authenticated/" segment so both URL forms lead to the same object.
    if (rawPath.startsWith("authenticated/"))
        rawPath = rawPath.mid(qstrlen("authenticated/"));
    const LocatedObject located = locateObject(rawPath);
    if (!located.path)
        return located.refusal;
    const auto metadata = objectMetadata(*located.path, &caller);
    return metadata ? sendObject(context, request, *located.path, *metadata) : objectNotFound();
}

// A plain object name ("folder/file.jpg") in a bucket, checked as strictly as a path in a URL.
std::optional<ObjectPath> objectPathFromName(const QString &bucket, const QString &name)
{
    // Each segment is percent-encoded so that parseObjectPath decodes it back to the same text.
    // Example: bucket "b" with name "a/b c.jpg" gives "b/a/b%20c.jpg" and name "a/b c.jpg". An
    // empty name or a leading '/' produces an empty segment and is refused.
    QByteArray raw = bucket.toUtf8();
    for (const QString &segment : name.split(u'/'))
        raw += '/' + QUrl::toPercentEncoding(segment);
    return parseObjectPath(raw).path;
}

QJsonObject bodyObject(const HttpRequest &request)
{
    // A body that is not a JSON object gives an empty object, so every field falls back to its
    // default.
    return QJsonDocument::fromJson(request.body).object();
}

// POST /object/list/<bucket> {prefix, limit, offset, sortBy: {column, order}, search}: the files and
// folders directly under the prefix that the caller may see.
HttpResponse listObjects(const HttpRequest &request, const Caller &caller)
{
    // What follows "list/" is the encoded bucket name.
    const QByteArray bucketName = request.path.mid(objectPrefix.size() + qstrlen("list/"));
    // Appending "/x" gives a one-segment key, so locateObject checks and loads only the bucket.
    const LocatedObject parsed = locateObject(bucketName + "/x"); // the bucket alone
    if (!parsed.path)
        return parsed.refusal;
    const QJsonObject body = bodyObject(request);
    QString prefix = body.value("prefix").toString();
    // Examples: "/avatars" becomes "avatars/", and an empty prefix stays empty and lists the
    // bucket's top level.
    while (prefix.startsWith(u'/'))
        prefix.remove(0, 1);
    if (!prefix.isEmpty() && !prefix.endsWith(u'/'))
        prefix += u'/';
    // A missing or non-integer limit means 100, clamped to 0..1000; a negative offset becomes 0.
    const qint64 limit = std::clamp<qint64>(body.value("limit").toInteger(100), 0, 1000);
    const qint64 offset = std::max<qint64>(body.value("offset").toInteger(0), 0);
    const QJsonObject sortBy = body.value("sortBy").toObject();
    // Sort column and direction from fixed lists: they are written into the SQL.
    static const QStringList sortColumns = {"name", "updated_at", "created_at", "last_accessed_at"};
    const QString column = sortBy.value("column").toString(QStringLiteral("name"));
    // An unknown column falls back to name; any order other than "desc", in any case, sorts
    // ascending.
    const QByteArray sortColumn = sortColumns.contains(column) ? column.toLatin1() : QByteArray("name");
    const QByteArray direction =
        sortBy.value("order").toString().compare("desc", Qt::CaseInsensitive) == 0 ? "desc" : "asc";

    QByteArray json;
    try {
        // Example: with prefix "a/", objects "a/x.jpg" and "a/y/z.jpg" give the file "x.jpg" and
        // the folder "y" with null details. A name used both as a file and as a folder appears
        // twice. With a date column, "nulls first" puts folders first in either direction.
        Database::forThisThread().transactionAs(caller.claims, [&] {
            // Everything under the prefix, each as the first part of what follows the prefix: a file when
            // nothing more follows, a folder otherwise (named once, with no details of its own).
            const QByteArray sql =
                "with entries as ("
                "  select split_part(substr(o.name, length($2) + 1), '/', 1) as name,"
                "         strpos(substr(o.name, length($2) + 1), '/') > 0 as folder,"
                "         o.id, o.updated_at, o.created_at, o.last_accessed_at, o.metadata"
                "    from storage.objects o"
                "   where o.bucket_id = $1 and left(o.name, length($2)) = $2),"
                " listed as ("
                "  select distinct on (name, folder) name, folder,"
                "         case when folder then null else id end as id,"
                "         case when folder then null else updated_at end as updated_at,"
                "         case when folder then null else created_at end as created_at,"
                "         case when folder then null else last_accessed_at end as last_accessed_at,"
                "         case when folder then null else metadata end as metadata"
                "    from entries"
                "   where left(lower(name), length($3)) = lower($3)"
                "   order by name, folder)"
                " select coalesce(json_agg(json_build_object('name', name, 'id', id, 'updated_at', "
                "updated_at,"
                "   'created_at', created_at, 'last_accessed_at', last_accessed_at, 'metadata', metadata)"
                "   order by " +
                sortColumn + ' ' + direction +
                " nulls first, name collate \"C\"), '[]')::text"
                " from (select * from listed order by " +
                sortColumn + ' ' + direction + " nulls first, name collate \"C\" limit $4 offset $5) l";
            // $3 (search) must match the start of each entry name, case-insensitively, and an
            // empty search keeps every entry. Limit and offset are applied before json_agg, which
            // repeats the same order; no rows give "[]".
            json = Database::forThisThread()
                       .exec(sql, {parsed.path->bucket.toUtf8(), prefix.toUtf8(),
                                   body.value("search").toString().toUtf8(), QByteArray::number(limit),
                                   QByteArray::number(offset)})
                       .value(0, 0);
        });
    } catch (const DbError &e) {
        qWarning() << "storage: list failed" << e.sqlState << e.message;
        return internalError();
    }
    // The database's JSON text is sent without being parsed again.
    return HttpResponse::rawJson(200, json);
}

// DELETE /object/<bucket> {prefixes: [names]}: removes the named objects the caller may delete, and
// answers with them.
HttpResponse removeObjects(const ServerContext &context, const HttpRequest &request, const Caller &caller)
{
    // What follows objectPrefix is the bucket alone; a DELETE path carries no object name.
    const QByteArray bucketName = request.path.mid(objectPrefix.size());
    const LocatedObject parsed = locateObject(bucketName + "/x"); // the bucket alone
    if (!parsed.path)
        return parsed.refusal;
    // The entries are exact object names, not prefixes; a missing, non-array or empty value is
    // refused before any database work.
    const QJsonValue prefixes = bodyObject(request).value("prefixes");
    if (!prefixes.isArray() || prefixes.toArray().isEmpty())
        return invalidRequest("prefixes must be a list of object names");
    QJsonArray removed;
    try {
        Database::forThisThread().transactionAs(caller.claims, [&] {
            // Deletes and returns only the rows whose names are listed and which the caller's
            // policies let it delete; names that match nothing are left out of the answer.
            DbResult rows = Database::forThisThread().exec(
                "delete from storage.objects where bucket_id = $1"
                " and name in (select json_array_elements_text($2::json))"
                " returning json_build_object('name', name, 'bucket_id', bucket_id, 'id', id, 'owner', owner,"
                " 'updated_at', updated_at, 'created_at', created_at, 'last_accessed_at', last_accessed_at,"
                " 'metadata', metadata)::text",
                {parsed.path->bucket.toUtf8(),
                 QJsonDocument(prefixes.toArray()).toJson(QJsonDocument::Compact)});
            for (int r = 0; r < rows.rows(); ++r)
                removed.append(QJsonDocument::fromJson(rows.value(r, 0)).object());
        });
    } catch (const DbError &e) {
        if (e.sqlState == "42501")
            return storageError(403, "AccessDenied", "Unauthorized", e.message);
        qWarning() << "storage: remove failed" << e.sqlState << e.message;
        return internalError();
    }
    // The rows are gone for good: their files follow. Names came from stored rows; still checked.
    for (const QJsonValue &object : removed)
        if (auto path = objectPathFromName(parsed.path->bucket, object.toObject().value("name").toString()))
            QFile::remove(objectFilePath(context.config(), *path));
    return HttpResponse::json(200, removed);
}

// POST /object/move {bucketId, sourceKey, destinationKey, destinationBucket?}: renames an object the caller
// may update into a place the caller may write.
HttpResponse moveObject(const ServerContext &context, const HttpRequest &request, const Caller &caller)
{
    const QJsonObject body = bodyObject(request);
    const QString bucket = body.value("bucketId").toString();
    // With no destinationBucket, the move stays within bucketId.
    const QString toBucket = body.value("destinationBucket").toString(bucket);
    // Both names go through the same checks as URL paths, so the source and target file paths stay
    // inside their bucket folders.
    const auto from = objectPathFromName(bucket, body.value("sourceKey").toString());
    const auto to = objectPathFromName(toBucket, body.value("destinationKey").toString());
    if (!from || !to)
        return invalidRequest("bucketId, sourceKey and destinationKey must name objects");
    // Both buckets must exist, or the answer is 404 before the database is touched.
    if (!loadBucket(from->bucket) || !loadBucket(to->bucket))
        return bucketNotFound();
    const QString source = objectFilePath(context.config(), *from);
    const QString target = objectFilePath(context.config(), *to);
    bool placed = false;
    try {
        Database::forThisThread().transactionAs(caller.claims, [&] {
            // Zero rows back means the source is missing or the caller's policies hide it; both
            // become 404. A taken destination name fails here with 23505, before any file moves.
            DbResult moved = Database::forThisThread().exec(
                "update storage.objects set bucket_id = $3, name = $4, updated_at = now()"
                " where bucket_id = $1 and name = $2 returning id",
                {from->bucket.toUtf8(), from->name.toUtf8(), to->bucket.toUtf8(), to->name.toUtf8()});
            if (moved.rows() == 0)
                throw std::out_of_range("no such object");
            // The same taken-path check as upload, made before the file moves.
            if (!QDir().mkpath(QFileInfo(target).path()) || QFileInfo(target).isDir())
                throw PathTaken();
            // The file moves only after the row has moved, inside the same transaction.
            if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()))
                throw std::runtime_error("cannot move the object's file");
            placed = true;
        });
    } catch (const std::out_of_range &) {
        return objectNotFound();
    } catch (const PathTaken &) {
        return storageError(400, "InvalidKey", "InvalidKey", "The object path is taken by a folder or file");
    } catch (const DbError &e) {
        if (placed) // the row stayed where it was: so does the file
            std::rename(QFile::encodeName(target).constData(), QFile::encodeName(source).constData());
        if (e.sqlState == "23505")
            return storageError(409, "KeyAlreadyExists", "Duplicate", "The resource already exists");
        if (e.sqlState == "42501")
            return storageError(403, "AccessDenied", "Unauthorized", e.message);
        qWarning() << "storage: move failed" << e.sqlState << e.message;
        return internalError();
    } catch (const std::exception &e) {
        qWarning() << "storage: move failed" << e.what();
        return internalError();
    }
    return HttpResponse::json(200, QJsonObject{{"message", "Successfully moved"}});
}

// A signed URL's token: the object it opens and until when; no role, so it is never taken as a session.
QByteArray signedPath(const ServerContext &context, const ObjectPath &path, qint64 expiresIn)
{
    // Example: expiresIn 60 at time N gives iat N and exp N+60. The "url" claim is the decoded
    // bucket/name that signedDownload compares against the path it parses.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray token = signToken(
        QJsonObject{{"url", path.bucket + u'/' + path.name}, {"iat", now}, {"exp", now + expiresIn}},
        context.config().jwtSecret);
    // The path returned is relative to the storage API root, not a full URL.
    return "/object/sign/" + (path.bucket + u'/' + path.name).toUtf8() + "?token=" + token;
}

// POST /object/sign/<bucket>/<path> {expiresIn} or /object/sign/<bucket> {expiresIn, paths}: signed URLs
// for objects the caller may see.
HttpResponse signObjects(const ServerContext &context, const HttpRequest &request, const Caller &caller)
{
    // What follows "sign/": either a bucket alone, or a bucket followed by an object path.
    const QByteArray rest = request.path.mid(objectPrefix.size() + qstrlen("sign/"));
    const QJsonObject body = bodyObject(request);
    // A missing or non-integer expiresIn reads as 0 and is refused below.
    const qint64 expiresIn = body.value("expiresIn").toInteger(0);
    if (expiresIn < 1)
        return invalidRequest("expiresIn must be a whole number of seconds, at least 1");
    // Capped at ten 365-day years in seconds; for example, 3600 stays 3600.
    const qint64 lifetime = std::min<qint64>(expiresIn, 10LL * 365 * 24 * 3600);

    // No '/' means the batch form: the bucket alone, with names taken from "paths".
    if (!rest.contains('/')) {                                  // several paths in one bucket
        const LocatedObject bucket = locateObject(rest + "/x"); // the bucket alone
        if (!bucket.path)
            return bucket.refusal;
        QJsonArray answers;
        for (const QJsonValue &value : body.value("paths").toArray()) {
            const QString name = value.toString();
            const auto path = objectPathFromName(bucket.path->bucket, name);
            // Each name is checked separately as the caller. An invalid or invisible name gets a
            // null signedURL and an error text, and the whole answer is still 200.
            const bool visible = path && objectMetadata(*path, &caller);
            answers.append(QJsonObject{
                {"path", name},
                {"signedURL", visible ? QJsonValue(QString::fromUtf8(signedPath(context, *path, lifetime)))
                                      : QJsonValue()},
                {"error",
                 visible ? QJsonValue()
                         : QJsonValue("Either the object does not exist or you do not have access to it")}});
        }
        return HttpResponse::json(200, answers);
    }
    const LocatedObject located = locateObject(rest);
    if (!located.path)
        return located.refusal;
    const ObjectPath &path = *located.path;
    // In the single form, an object the caller cannot see is answered 404 and no URL is made.
    if (!objectMetadata(path, &caller))
        return objectNotFound();
    return HttpResponse::json(
        200, QJsonObject{{"signedURL", QString::fromUtf8(signedPath(context, path, lifetime))}});
}

// GET /object/sign/<bucket>/<path>?token=...: the token is the permission, for exactly that object.
HttpResponse signedDownload(const ServerContext &context, const HttpRequest &request)
{
    // The same cut as in signObjects, so the URL signedPath returns leads back to this object.
    const QByteArray rawPath = request.path.mid(objectPrefix.size() + qstrlen("sign/"));
    const LocatedObject located = locateObject(rawPath);
    if (!located.path)
        return located.refusal;
    const ObjectPath &path = *located.path;
    const QByteArray token =
        QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("token", QUrl::FullyDecoded).toUtf8();
    QString why;
    // Checks the token against jwtSecret; on failure why may explain the reason, and an empty why
    // gets the generic message.
    const auto claims = decodeToken(token, context.config().jwtSecret, &why);
    if (!claims)
        return storageError(400, "InvalidJWT", "InvalidJWT",
                            why.isEmpty() ? QStringLiteral("Invalid token") : why);
    // The token opens exactly one object: "b/a.jpg" does not open "b/a.jpg.bak" or any object in
    // another bucket.
    if (claims->value("url").toString() != path.bucket + u'/' + path.name)
        return storageError(400, "InvalidSignature", "InvalidSignature", "The token is for another object");
    // Read with no caller: the token is the only permission.
    const auto metadata = objectMetadata(path, nullptr);
    return metadata ? sendObject(context, request, path, *metadata) : objectNotFound();
}

} // namespace

void installStorageApi(ServerContext &context)
{
    // The handlers keep this pointer, so the context must outlive the routes registered here.
    const ServerContext *ctx = &context;
    context.addRoute("POST", objectPrefix, [ctx](const HttpRequest &request, const Caller &caller) {
        // "move", "list/<bucket>" and "sign/..." are the client's calls; anything else is an upload.
        const QByteArray rest = request.path.mid(objectPrefix.size());
        if (rest == "move")
            return moveObject(*ctx, request, caller);
        if (rest.startsWith("list/"))
            return listObjects(request, caller);
        if (rest.startsWith("sign/"))
            return signObjects(*ctx, request, caller);
        return upload(*ctx, request, caller, /*update=*/false);
    });
    context.addRoute("PUT", objectPrefix, [ctx](const HttpRequest &request, const Caller &caller) {
        // update=true makes every PUT an upsert, whatever x-upsert says.
        return upload(*ctx, request, caller, /*update=*/true);
    });
    context.addRoute("GET", objectPrefix, [ctx](const HttpRequest &request, const Caller &caller) {
        // Covers both /object/<bucket>/<path> and /object/authenticated/<bucket>/<path>.
        return authenticatedDownload(*ctx, request, caller);
    });
    context.addRoute("DELETE", objectPrefix, [ctx](const HttpRequest &request, const Caller &caller) {
        return removeObjects(*ctx, request, caller);
    });
    // Public and signed URLs go into image tags and profile rows: they are read without any key, as on the
    // hosted service.
    context.addRoute(
        "GET", publicPrefix,
        [ctx](const HttpRequest &request, const Caller &) { return publicDownload(*ctx, request); },
        /*requireApiKey=*/false);
    // Registered without an API key: the token in the query is the only check.
    context.addRoute(
        "GET", objectPrefix + "sign/",
        [ctx](const HttpRequest &request, const Caller &) { return signedDownload(*ctx, request); },
        /*requireApiKey=*/false);
}

} // namespace veloria::server
