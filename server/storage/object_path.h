#pragma once
// Where an object lives: its bucket and its name inside the bucket, taken from the request path.
// A name that could step out of the bucket's folder is refused here, before anything touches disk.

#include <QByteArray>
#include <QString>
#include <optional>

namespace veloria::server {

struct ObjectPath
{
    QString bucket;
    QString name; // "folder/file.jpg": decoded, '/'-separated, no empty, "." or ".." parts
};

enum class ObjectPathError
{
    BadBucket,
    BadKey
};

struct ParsedObjectPath
{
    std::optional<ObjectPath> path;
    ObjectPathError error = ObjectPathError::BadKey;
};

// rawPath: the still percent-encoded rest of the URL after ".../object/" (or ".../object/public/"), e.g.
// "avatars/0f3c.../avatar_1.jpg". Each segment is decoded on its own; a segment that decodes to a
// separator ("%2F", "%5C"), NUL or another control character, "." or "..", an empty segment (also a
// leading '/'), or a backslash makes the path invalid.
ParsedObjectPath parseObjectPath(const QByteArray &rawPath);

} // namespace veloria::server
