/*
 * Splits a raw path of the form bucket/key into a checked bucket name and a decoded object name.
 * The first segment must be a plain bucket name. Each later segment is percent-decoded on its own,
 * must be usable as one file or folder name, and is rejoined with / into the key.
 */
#include "object_path.h"

#include <QList>
#include <cctype>

namespace veloria::server {

namespace {

constexpr qsizetype maxNameBytes = 1024;
constexpr qsizetype maxSegmentBytes = 255; // one file or folder name on disk

bool isBucketName(const QByteArray &name)
{
    // Starting with a letter or digit keeps bucket folders apart from the storage folder's own (.incoming).
    if (name.isEmpty() || name.size() > 100 || !std::isalnum(static_cast<unsigned char>(name.front())))
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

bool isSafeSegment(const QByteArray &decoded)
{
    if (decoded.isEmpty() || decoded == "." || decoded == ".." || decoded.size() > maxSegmentBytes)
        return false;
    for (char c : decoded) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes and both slashes are refused after decoding, so an encoded %2F cannot add
        // a folder level.
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return QUtf8StringView(decoded).isValidUtf8();
}

} // namespace

ParsedObjectPath parseObjectPath(const QByteArray &rawPath)
{
    const QList<QByteArray> segments = rawPath.split('/');
    if (!isBucketName(segments.front()))
        return {std::nullopt, ObjectPathError::BadBucket};
    // A bucket with no key at all is a key error; bucket/ yields an empty segment, which fails
    // too.
    if (segments.size() < 2)
        return {std::nullopt, ObjectPathError::BadKey};

    QByteArray name;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        // Decoding after the split keeps an encoded slash inside its own segment, where
        // isSafeSegment refuses it.
        const QByteArray decoded = QByteArray::fromPercentEncoding(segments[i]);
        if (!isSafeSegment(decoded))
            return {std::nullopt, ObjectPathError::BadKey};
        if (!name.isEmpty())
            name += '/';
        name += decoded;
    }
    // The limit applies to the joined name, separators included.
    if (name.size() > maxNameBytes)
        return {std::nullopt, ObjectPathError::BadKey};
    return {ObjectPath{QString::fromLatin1(segments.front()), QString::fromUtf8(name)}, {}};
}

} // namespace veloria::server
