/*
 * Routes sign-ins that come back through the auth client's callback. The connection is made only
 * when the backend is initialized at construction; otherwise no link is followed. "recovery"
 * replaces every page with the new-password screen. "signup" enters the account unless the welcome
 * screen is current. Any other flow does nothing here.
 */
#include "features/auth/account_links.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "features/auth/account_entry_state.h"

namespace veloria {

AccountLinks::AccountLinks(QObject *parent) : QObject(parent)
{
    BackendClient &backend = BackendClient::instance();
    if (backend.isInitialized())
        connect(&backend.auth(), &AuthClient::callbackSignedIn, this, &AccountLinks::follow);
}

void AccountLinks::follow(const QString &flow)
{
    Navigator *navigator = Navigator::instance();
    if (flow == QLatin1String("recovery")) {
        navigator->replaceAll(QStringLiteral("NewPasswordScreen"));
        return;
    }
    // The welcome screen leads on from any sign-in by itself.
    if (flow == QLatin1String("signup") && navigator->currentPage() != QLatin1String("WelcomeScreen"))
        AccountEntryState::enterSignedInAccount();
}

} // namespace veloria
