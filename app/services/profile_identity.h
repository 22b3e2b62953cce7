#pragma once
// The one rule for the name the app shows for the signed-in user.

#include <QJsonObject>
#include <QString>
#include <optional>

namespace veloria {

class ProfileIdentity
{
public:
    // First non-blank of: profile username, metadata username, name, full_name, the e-mail's local part;
    // trimmed. "Friend" when none qualifies.
    static QString displayName(const std::optional<QString> &email,
                               const std::optional<QJsonObject> &metadata,
                               const std::optional<QJsonObject> &profile);
};

} // namespace veloria
