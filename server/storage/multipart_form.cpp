/*
 * Parses an in-memory multipart/form-data upload into named text fields and at most one file part.
 * multipartBoundary takes the boundary from the Content-Type value, and parseMultipartForm then
 * walks the delimiters in order, reading each part's headers and content. Any break in the
 * expected framing rejects the whole body instead of returning a partial form.
 */
#include "multipart_form.h"

#include <QList>

namespace veloria::server {

namespace {

// A seventeenth part makes the parse fail.
constexpr int maxParts = 16;

// The value of `key=` in a header value such as `form-data; name="cacheControl"; filename="blob"`.
std::optional<QByteArray> parameter(const QByteArray &headerValue, const QByteArray &key)
{
    // Names are compared lower-cased with key, so callers pass key in lower case. Surrounding
    // quotes are stripped, but nothing inside them is unescaped.
    for (QByteArray part : headerValue.split(';')) {
        part = part.trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq <= 0 || part.left(eq).trimmed().toLower() != key)
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

} // namespace

QByteArray multipartBoundary(const QByteArray &contentType)
{
    const qsizetype semi = contentType.indexOf(';');
    if (contentType.left(semi < 0 ? contentType.size() : semi).trimmed().toLower() != "multipart/form-data")
        return {};
    const QByteArray boundary = parameter(contentType, "boundary").value_or(QByteArray());
    // A boundary longer than 200 bytes counts as none.
    return boundary.size() <= 200 ? boundary : QByteArray();
}

std::optional<MultipartForm> parseMultipartForm(const QByteArray &body, const QByteArray &boundary)
{
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // Any bytes before the first delimiter are skipped.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    pos += delimiter.size();

    MultipartForm form;
    for (int parts = 0;; ++parts) {
        // After a delimiter, -- ends the body and CRLF starts another part; anything else is
        // malformed.
        if (body.mid(pos, 2) == "--") // the closing delimiter
            return form;
        if (parts == maxParts || body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            return std::nullopt;
        // A part's content ends just before CRLF followed by the delimiter, so its own bytes,
        // including any trailing CR or LF, are kept as they are.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            return std::nullopt;

        QByteArray disposition, type;
        for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = line.mid(colon + 1).trimmed();
            else if (name == "content-type")
                type = line.mid(colon + 1).trimmed();
        }
        const QByteArray content = body.mid(headersEnd + 4, next - headersEnd - 4);
        const auto fieldName = parameter(disposition, "name");
        const bool isFile = parameter(disposition, "filename").has_value();
        if (!fieldName && !isFile)
            return std::nullopt;
        // A filename, or an empty field name, marks the file part, whose type defaults to
        // application/octet-stream; a second such part fails the parse.
        if (isFile || fieldName->isEmpty()) {
            if (form.file) // one file per upload
                return std::nullopt;
            form.file = FormFile{type.isEmpty() ? QByteArray("application/octet-stream") : type, content};
        } else {
            form.fields.insert(*fieldName, content);
        }
        // Steps past CRLF and the delimiter to the -- or CRLF that follows.
        pos = next + 2 + delimiter.size();
    }
}

} // namespace veloria::server
