/*
 * Carries the settings page's actions. Stored choices are written before anything changes on
 * screen; page moves go through the navigator, and external addresses go through one opener shared
 * by every instance, which setUrlOpener can replace. Sign-out and the profile editor are
 * coroutines started by their invokable wrappers without being awaited.
 */
#include "features/settings/settings_screen_state.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/build_settings.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "core/theme/theme_service.h"
#include "core/theme/theme_switcher.h"
#include "services/bible_api_service.h"
#include "services/profile_service.h"

#include <QDebug>
#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

SettingsScreenState::UrlOpener &urlOpener()
{
    // A function-local static built on first use, so a replacement set before any page exists
    // still takes effect.
    static SettingsScreenState::UrlOpener opener = [](const QUrl &url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

} // namespace

SettingsScreenState::SettingsScreenState(QObject *parent) : QObject(parent) {}

QString SettingsScreenState::supportEmail() const
{
    return BuildSettings::supportEmail();
}

QString SettingsScreenState::websiteSubtitle() const
{
    return u"Open "_s + QUrl(BuildSettings::siteUrl()).host();
}

QString SettingsScreenState::siteAddress(const QString &path)
{
    QString base = BuildSettings::siteUrl();
    // Trailing slashes are trimmed only when a path follows: a base of site/ with /donate-page
    // gives site/donate-page, while an empty path keeps site/ unchanged.
    while (base.endsWith(QLatin1Char('/')) && !path.isEmpty())
        base.chop(1);
    return base + path;
}

void SettingsScreenState::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

void SettingsScreenState::launchExternalUrl(const QString &address)
{
    // A false result from the opener is only logged; the page shows nothing.
    if (!urlOpener()(QUrl(address)))
        qDebug().noquote() << u"Could not launch "_s + address;
}

void SettingsScreenState::changeTheme(const QString &mode)
{
    const ThemeMode chosen = themeModeFromName(mode);
    try {
        // If storing fails the switcher is never called, so the shown theme and the stored one
        // stay in step.
        ThemeService::saveTheme(chosen);
    } catch (const std::exception &error) {
        qDebug().noquote() << u"THEME SAVE ERROR: "_s + errorText(error);
        return;
    }
    ThemeSwitcher::changeTheme(chosen);
}

QString SettingsScreenState::bibleTranslation() const
{
    return BibleService::translation();
}

void SettingsScreenState::changeBibleTranslation(const QString &id)
{
    try {
        BibleService::setTranslation(id);
    } catch (const std::exception &error) {
        qDebug().noquote() << u"BIBLE TRANSLATION SAVE ERROR: "_s + errorText(error);
    }
    emit bibleTranslationChanged(); // after a failed store the chooser falls back to what is stored
}

QCoro::Task<void> SettingsScreenState::runEditProfile()
{
    StillShown shown(this);
    const auto profile = co_await ProfileService::getProfile();
    // No profile row, or a page gone during the read, ends here without navigating.
    if (!shown || !profile)
        co_return;
    QVariantMap properties;
    properties.insert(u"profile"_s, profile->toVariantMap());
    co_await Navigator::instance()->push(u"EditProfileScreen"_s, properties);
}

void SettingsScreenState::openReminders()
{
    Navigator::instance()->open(u"RemindersScreen"_s);
}

void SettingsScreenState::openCommunityGuide()
{
    Navigator::instance()->open(u"CommunityGuide"_s, {{u"firstVisit"_s, false}});
}

void SettingsScreenState::openFeedback()
{
    Navigator::instance()->open(u"FeedbackScreen"_s);
}

void SettingsScreenState::openShop()
{
    // The shop, donate, website and account deletion actions all build their addresses with
    // siteAddress.
    launchExternalUrl(siteAddress(u"/category/all-products"_s));
}

void SettingsScreenState::openDonate()
{
    launchExternalUrl(siteAddress(u"/donate-page"_s));
}

void SettingsScreenState::contactSupport()
{
    // The support address is opened as a mailto address, which the desktop hands to its mail
    // program.
    launchExternalUrl(u"mailto:"_s + BuildSettings::supportEmail());
}

void SettingsScreenState::openWebsite()
{
    launchExternalUrl(siteAddress());
}

void SettingsScreenState::openAccountDeletion()
{
    launchExternalUrl(siteAddress(u"/account-deletion"_s));
}

QCoro::Task<void> SettingsScreenState::runLogout()
{
    try {
        co_await BackendClient::instance().auth().signOut();
    } catch (const std::exception &error) {
        qDebug().noquote() << u"LOGOUT ERROR: "_s + errorText(error);
        // A failed sign-out is only logged; the page stays.
        co_return;
    }
    // The navigator outlives the page; replacing every page also closes this one.
    Navigator::instance()->replaceAll(u"LoginScreen"_s, {{u"startInSignup"_s, false}});
}

} // namespace veloria
