#pragma once
// A data API failure that maps straight onto the {code, message, details, hint} error body.

#include <QString>
#include <stdexcept>

namespace veloria::server::rest {

struct ApiError : std::runtime_error
{
    ApiError(int status, QString code, QString message, QString details = {}, QString hint = {})
        : std::runtime_error(message.toStdString()), status(status), code(std::move(code)),
          message(std::move(message)), details(std::move(details)), hint(std::move(hint))
    {
    }
    int status;
    QString code, message, details, hint;
};

// "failed to parse ..." errors of the query string (400, PGRST100).
inline ApiError parseError(const QString &what, const QString &text, const QString &details)
{
    return ApiError(400, QStringLiteral("PGRST100"),
                    QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text), details);
}

} // namespace veloria::server::rest
