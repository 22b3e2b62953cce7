#include "storage_api.h"

#include "core/database.h"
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
#include <algorithm>
#include <cstdio>

namespace veloria::server {

namespace {

const QByteArray objectPrefix = "/storage/v1/object/";
const QByteArray publicPrefix = "/storage/v1/object/public/";

// Uploads are limited to this whatever a bucket allows; a bucket may set a lower limit.
constexpr qint64 maxObjectBytes = 5 * 1024 * 1024;
// Buckets that name no types take pictures only.
const QStringList defaultAllowedTypes = {QStringLiteral("image/*")};

// The hosted storage service's error form: HTTP 400 (500 for its own faults) and the real status in the
// body's "statusCode".
HttpResponse storageError(int statusCode, const QString &code, const QString &error, const QString &message)
{
    return HttpResponse::json(statusCode == 500 ? 500 : 400,
                              QJsonObject{{"statusCode", QString::number(statusCode)},
                                          {"code", code},
                                          {"error", error},
                                          {"message", message}});
}

HttpResponse bucketNotFound()
{
    return storageError(404, "NoSuchBucket", "Bucket not found", "Bucket not found");
}

HttpResponse objectNotFound()
{
    return storageError(404, "NoSuchKey", "not_found", "Object not found");
}

HttpResponse invalidKey(const QByteArray &rawPath)
{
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

struct Bucket
{
    bool isPublic = false;
    qint64 sizeLimit = 0; // 0: none of its own
    QStringList allowedTypes;
};

std::optional<Bucket> loadBucket(const QString &id)
{
    DbResult result = Database::forThisThread().exec(
        "select public, coalesce(file_size_limit, 0), coalesce(array_to_json(allowed_mime_types), '[]')"
        " from storage.buckets where id = $1",
        {id.toUtf8()});
    if (result.rows() == 0)
        return std::nullopt;
    Bucket bucket;
    bucket.isPublic = result.value(0, 0) == "t";
    bucket.sizeLimit = result.value(0, 1).toLongLong();
    for (const QJsonValue &type : QJsonDocument::fromJson(result.value(0, 2)).array())
        bucket.allowedTypes.append(type.toString().toLower());
    return bucket;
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
    value = value.trimmed();
    if (value.isEmpty())
        return "no-cache";
    bool numeric = false;
    value.toLongLong(&numeric);
    if (numeric)
        return "max-age=" + value;
    return isHeaderSafe(value) ? value : QByteArray("no-cache");
}

QString objectFilePath(const ServerConfig &config, const ObjectPath &path)
{
    return config.dataDir + "/storage/" + path.bucket + '/' + path.name;
}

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
    if (!form || !form->file)
        return std::nullopt;
    return Upload{form->file->data, form->file->contentType,
                  cacheControlFrom(form->fields.value("cacheControl")),
                  QJsonDocument::fromJson(form->fields.value("metadata")).object()};
}

HttpResponse upload(const ServerContext &context, const HttpRequest &request, const Caller &caller,
                    bool update)
{
    const QByteArray rawPath = request.path.mid(objectPrefix.size());
    const ParsedObjectPath parsed = parseObjectPath(rawPath);
    if (!parsed.path)
        return parsed.error == ObjectPathError::BadBucket ? bucketNotFound() : invalidKey(rawPath);
    const ObjectPath &path = *parsed.path;

    const auto bucket = loadBucket(path.bucket);
    if (!bucket)
        return bucketNotFound();

    auto upload = readUpload(request);
    if (!upload)
        return invalidRequest("The multipart form has no file or is malformed");

    const qint64 limit = bucket->sizeLimit > 0 ? std::min(bucket->sizeLimit, maxObjectBytes) : maxObjectBytes;
    if (upload->data.size() > limit)
        return storageError(413, "EntityTooLarge", "Payload too large",
                            "The object exceeded the maximum allowed size");

    if (upload->contentType.isEmpty())
        upload->contentType = "application/octet-stream";
    const QString baseType = QString::fromLatin1(upload->contentType.split(';').front()).trimmed().toLower();
    const QStringList &allowed = bucket->allowedTypes.isEmpty() ? defaultAllowedTypes : bucket->allowedTypes;
    if (!isHeaderSafe(upload->contentType) || !typeAllowed(baseType, allowed))
        return storageError(415, "InvalidMimeType", "invalid_mime_type",
                            QStringLiteral("mime type %1 is not supported").arg(baseType.left(100)));

    const bool upsert = update || request.header("x-upsert").trimmed().toLower() == "true";
    const QString target = objectFilePath(context.config(), path);
    const QString bucketRoot = QDir::cleanPath(context.config().dataDir + "/storage/" + path.bucket);
    // The path was checked part by part; this is the last word before anything is written.
    if (!QDir::cleanPath(target).startsWith(bucketRoot + '/'))
        return invalidKey(rawPath);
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
    QDir().mkpath(incoming);
    QTemporaryFile file(incoming + "/upload-XXXXXX");
    if (!file.open() || file.write(upload->data) != upload->data.size() || !file.flush()) {
        qWarning() << "storage: cannot write" << file.fileName() << file.errorString();
        return internalError();
    }

    const bool existed = QFileInfo::exists(target);
    bool placed = false;
    QString id;
    try {
        Database::forThisThread().transactionAs(caller.claims, [&] {
            QByteArray sql = "insert into storage.objects (bucket_id, name, metadata, user_metadata, version)"
                             " values ($1, $2, $3::jsonb, $4::jsonb, gen_random_uuid()::text)";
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
            id = QString::fromLatin1(result.value(0, 0));
            if (!QDir().mkpath(QFileInfo(target).path()) || QFileInfo(target).isDir())
                throw PathTaken();
            if (std::rename(QFile::encodeName(file.fileName()).constData(),
                            QFile::encodeName(target).constData()))
                throw std::runtime_error("cannot move the uploaded file into place");
            file.setAutoRemove(false);
            placed = true;
        });
    } catch (const PathTaken &) {
        return storageError(400, "InvalidKey", "InvalidKey", "The object path is taken by a folder or file");
    } catch (const DbError &e) {
        if (placed && !existed)
            QFile::remove(target);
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

    return HttpResponse::json(200, QJsonObject{{"Id", id}, {"Key", path.bucket + '/' + path.name}});
}

HttpResponse publicDownload(const ServerContext &context, const HttpRequest &request)
{
    const QByteArray rawPath = request.path.mid(publicPrefix.size());
    const ParsedObjectPath parsed = parseObjectPath(rawPath);
    if (!parsed.path)
        return parsed.error == ObjectPathError::BadBucket ? bucketNotFound() : invalidKey(rawPath);
    const ObjectPath &path = *parsed.path;

    const auto bucket = loadBucket(path.bucket);
    if (!bucket)
        return bucketNotFound();
    if (!bucket->isPublic) // private objects are not served without a signed request
        return objectNotFound();

    DbResult row = Database::forThisThread().exec(
        "select metadata from storage.objects where bucket_id = $1 and name = $2",
        {path.bucket.toUtf8(), path.name.toUtf8()});
    if (row.rows() == 0)
        return objectNotFound();
    const QJsonObject metadata = QJsonDocument::fromJson(row.value(0, 0)).object();

    QFile file(objectFilePath(context.config(), path));
    if (!file.open(QIODevice::ReadOnly))
        return objectNotFound();

    HttpResponse response;
    const QByteArray eTag = metadata.value("eTag").toString().toLatin1();
    if (isHeaderSafe(eTag)) {
        response.addHeader("ETag", eTag);
        if (request.header("if-none-match") == eTag) {
            response.status = 304;
            return response;
        }
    }
    const QByteArray type = metadata.value("mimetype").toString().toLatin1();
    const QByteArray cacheControl = metadata.value("cacheControl").toString().toLatin1();
    response.addHeader("Content-Type", isHeaderSafe(type) ? type : QByteArray("application/octet-stream"));
    response.addHeader("Cache-Control", isHeaderSafe(cacheControl) ? cacheControl : QByteArray("no-cache"));
    const QDateTime modified =
        QDateTime::fromString(metadata.value("lastModified").toString(), Qt::ISODateWithMs);
    if (modified.isValid())
        response.addHeader(
            "Last-Modified",
            QLocale::c().toString(modified.toUTC(), "ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1());
    // Stored types are the uploader's word: browsers must not guess another.
    response.addHeader("X-Content-Type-Options", "nosniff");
    response.body = file.readAll();
    return response;
}

} // namespace

void installStorageApi(ServerContext &context)
{
    const ServerContext *ctx = &context;
    context.addRoute("POST", objectPrefix, [ctx](const HttpRequest &request, const Caller &caller) {
        return upload(*ctx, request, caller, /*update=*/false);
    });
    context.addRoute("PUT", objectPrefix, [ctx](const HttpRequest &request, const Caller &caller) {
        return upload(*ctx, request, caller, /*update=*/true);
    });
    // Public URLs go into image tags and profile rows: they are read without any key, as on the hosted
    // service.
    context.addRoute(
        "GET", publicPrefix,
        [ctx](const HttpRequest &request, const Caller &) { return publicDownload(*ctx, request); },
        /*requireApiKey=*/false);
}

} // namespace veloria::server
