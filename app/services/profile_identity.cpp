/*
 * Picks the shown name by collecting candidates in priority order and returning the first that is
 * non-blank after trimming.
 */
#include "profile_identity.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

// A JSON value as text the way the rule converts it; null and structures give nothing.
QString asText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Numbers and booleans go through QVariant, so a metadata username of 42 gives "42".
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return {};
}

} // namespace

QString ProfileIdentity::displayName(const std::optional<QString> &email,
                                     const std::optional<QJsonObject> &metadata,
                                     const std::optional<QJsonObject> &profile)
{
    QStringList candidates;
    if (profile)
        candidates << asText(profile->value(u"username"_s));
    if (metadata)
        for (const auto &key : {u"username"_s, u"name"_s, u"full_name"_s})
            candidates << asText(metadata->value(key));
    if (email)
        candidates << email->section(u'@', 0, 0);
    for (const QString &candidate : std::as_const(candidates)) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    // Reached when every candidate is empty or whitespace, including when all three inputs are
    // absent.
    return u"Friend"_s;
}

} // namespace veloria
