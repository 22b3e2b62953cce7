#pragma once
// multipart/form-data bodies as the official clients send an upload: a "cacheControl" field, maybe a
// "metadata" field, and one file part (with a filename, or the empty field name) carrying its own type.

#include <QByteArray>
#include <QHash>
#include <optional>

namespace veloria::server {

struct FormFile
{
    QByteArray contentType;
    QByteArray data;
};

struct MultipartForm
{
    QHash<QByteArray, QByteArray> fields; // by field name
    std::optional<FormFile> file;
};

// The boundary from a Content-Type header value, or empty when it is not multipart/form-data.
QByteArray multipartBoundary(const QByteArray &contentType);

// Nothing when the body is not well-formed for that boundary.
std::optional<MultipartForm> parseMultipartForm(const QByteArray &body, const QByteArray &boundary);

} // namespace veloria::server
