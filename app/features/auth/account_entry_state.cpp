/*
 * Drives the account-entry page. run() first makes sure a profile exists, then reads the signed-in
 * user's metadata and creation time to decide on the first-run journey and awaits that page. It
 * then asks whether the notification introduction is due and finally publishes ready. After each
 * await it stops when the StillShown guard reports the object is no longer shown. The static
 * helpers let other flows decide whether a signed-in account counts as new and reopen the entry
 * page with that flag.
 */
#include "features/auth/account_entry_state.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/notification_permission_service.h"
#include "services/profile_service.h"
#include "shell/app_shell.h"

namespace veloria {

AccountEntryState::AccountEntryState(QObject *parent) : QObject(parent) {}

void AccountEntryState::setNewAccount(bool value)
{
    if (value == isNew)
        return;
    isNew = value;
    emit newAccountChanged();
}

bool AccountEntryState::needsJourney(const QJsonObject &metadata, bool recent)
{
    // A completed journey wins over everything, so even a brand-new account never sees it twice.
    if (metadata.value(QLatin1String("journey_completed")).toBool(false))
        return false;
    if (recent)
        return true;
    // Older accounts still get the journey when the metadata marks it pending; a missing key reads
    // as false.
    return metadata.value(QLatin1String("journey_pending")).toBool(false);
}

bool AccountEntryState::isRecent(const QString &createdAt, const QDateTime &now)
{
    const QDateTime created = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    // An empty or unparsable timestamp counts as not recent.
    if (!created.isValid())
        return false;
    const qint64 elapsed = created.msecsTo(now);
    // 4:59.999 still counts, 5:00 does not.
    return elapsed >= 0 && elapsed < 5 * 60 * 1000;
}

QCoro::Task<bool> AccountEntryState::signedInAccountIsNew()
{
    const bool exists = co_await ProfileService::profileExists();
    // No profile means new, whatever the creation time.
    if (!exists)
        co_return true;
    const auto user = BackendClient::instance().auth().currentUser();
    // No current user means not new. Example: created 3 minutes before now gives 180000 ms, which
    // is below 300000, so the result is true.
    co_return user &&isRecent(user->createdAt, Clock::now());
}

QCoro::Task<void> AccountEntryState::enterSignedInAccount()
{
    const bool newAccount = co_await signedInAccountIsNew();
    Navigator::instance()->replaceAll(QStringLiteral("AccountEntry"),
                                      {{QStringLiteral("newAccount"), newAccount}});
}

QCoro::Task<void> AccountEntryState::run()
{
    // A second start() on the same object does nothing, even after the first run has finished.
    if (started)
        co_return;
    started = true;
    StillShown shown(this);

    // Before anything that may post or comment in the account's name.
    co_await ProfileService::ensureProfile();
    if (!shown)
        co_return;

    QJsonObject metadata;
    // Starts from the page's own newAccount flag, so a fresh sign-up counts even when the backend
    // is not initialized.
    bool recent = isNew;
    BackendClient &backend = BackendClient::instance();
    if (backend.isInitialized()) {
        if (const auto user = backend.auth().currentUser()) {
            metadata = user->userMetadata;
            recent = recent || isRecent(user->createdAt, Clock::now());
        }
    }

    // The first-run journey (FaithPreferences) opens on top and is awaited; its result is not used.
    if (needsJourney(metadata, recent) && AppShell::pageExists(QStringLiteral("FaithPreferences")))
        co_await Navigator::instance()->push(QStringLiteral("FaithPreferences"));
    if (!shown)
        co_return;

    const bool answer = co_await NotificationPermissionService::shouldShowIntroduction();
    if (!shown)
        co_return;
    // Set before ready because both properties share readyChanged, so a reader reacting to that
    // signal sees the final introduction value.
    introduction = answer;
    isReady = true;
    emit readyChanged();
}

} // namespace veloria
