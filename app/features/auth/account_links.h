#pragma once
// Sign-ins that arrive through a link into the app (veloria://login-callback?code=...): a password-reset
// link opens the page that sets a new password; a confirmation link enters the account like any sign-in.
// Google sign-ins are led on by the page that started them.

#include <QObject>

namespace veloria {

class AccountLinks : public QObject
{
    Q_OBJECT

public:
    explicit AccountLinks(QObject *parent = nullptr);

    // Where a sign-in by a link of this kind ("oauth", "signup", "recovery") goes next.
    static void follow(const QString &flow);
};

} // namespace veloria
