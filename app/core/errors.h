#pragma once
// The error types services raise. Screens turn them into messages with text().

#include <QString>
#include <exception>

namespace veloria {

class VeloriaError : public std::exception
{
public:
    explicit VeloriaError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &message() const { return message_; }
    // The text a screen shows for this error.
    virtual QString text() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A broken precondition such as "User not logged in"; shown as "Bad state: " + message.
class StateError : public VeloriaError
{
public:
    using VeloriaError::VeloriaError;
    QString text() const override { return QStringLiteral("Bad state: ") + message(); }
};

// A data API or storage failure: HTTP status, PostgREST or SQLSTATE code and the server's texts.
class BackendError : public VeloriaError
{
public:
    BackendError(int status, QString code, QString message, QString details = {}, QString hint = {})
        : VeloriaError(std::move(message)), status(status), code(std::move(code)),
          details(std::move(details)), hint(std::move(hint))
    {
    }
    int status;
    QString code, details, hint;
};

// A rejected sign-in, sign-up or session operation; the message is meant for the user.
class AuthError : public VeloriaError
{
public:
    AuthError(QString message, int status = 0, QString code = {})
        : VeloriaError(std::move(message)), status(status), code(std::move(code))
    {
    }
    int status;
    QString code;
};

class TimeoutError : public VeloriaError
{
public:
    explicit TimeoutError(QString message = QStringLiteral("The operation timed out"))
        : VeloriaError(std::move(message))
    {
    }
};

// The backend or a service could not be reached, or answered something that is not its protocol.
class NetworkError : public VeloriaError
{
public:
    using VeloriaError::VeloriaError;
};

// Text of any caught exception, for debug-log lines and transient messages.
inline QString errorText(const std::exception &error)
{
    if (auto *veloria = dynamic_cast<const VeloriaError *>(&error))
        return veloria->text();
    return QString::fromUtf8(error.what());
}

} // namespace veloria
