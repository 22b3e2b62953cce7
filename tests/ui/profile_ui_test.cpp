// The profile section, the profile editor, settings and feedback in a real window against the local stack:
// key texts, the theme rows, and screenshots of each in both themes.
#include "ui_harness.h"

#include "app_root/startup_state.h"
#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/navigation/navigator.h"
#include "core/store/preference_store.h"
#include "core/theme/veloria_theme.h"
#include "features/profile/profile_screen_state.h"
#include "models/saved_verse_model.h"
#include "services/auth_service.h"
#include "services/bible_api_service.h"
#include "services/community_service.h"
#include "services/profile_service.h"
#include "services/saved_verse_service.h"
#include "task_wait.h"

#include <QUuid>

using namespace veloria;
using veloria::test::await;

namespace {

using ui::setDark;
using ui::shown;
using ui::textOf;

// Opens the page at one fixed 1280 by 900 size, so every screenshot in this case shares that size;
// the properties go unchanged to ui::openPage.
std::unique_ptr<AppWindow> openPage(const QString &page, const QVariantMap &properties = {})
{
    return ui::openPage(page, properties, {1280, 900});
}

// Gives the suffix of each screenshot name from a theme row's flag; for example, true makes
// "profile-activity-dark".
QString mode(bool dark)
{
    return dark ? "dark" : "light";
}

} // namespace

class ProfileUiTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. It skips the whole case when the stack directory variable is
    // unset. Otherwise it signs up a fresh user and stores the bio, favourite verse, one private
    // post and one saved verse that the later checks read back.
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        await(BackendClient::instance().initialize());
        // The first eight characters of a new UUID make the address different on each run, so
        // signup against a reused stack does not meet an existing account.
        const QString email = "grace-" + QUuid::createUuid().toString(QUuid::Id128).left(8) + "@example.test";
        await(AuthService().signup(email, "grace", "pass word"));
        // This bio and the username "grace" are the texts that profileTabs and editProfile compare
        // against, and the reload test writes them back at its end.
        await(ProfileService::updateProfile(std::nullopt, "Walking by faith, one day at a time.", "grace"));
        await(BackendClient::instance().auth().updateUser(
            {{"favourite_verse", "Psalm 46:10 — Be still, and know."}}));
        // This single post is why postCount must read "1" and noPosts must stay hidden.
        await(CommunityService::createPost("Thankful for a quiet morning and an open Bible.", "prayer",
                                           "private"));
        await(SavedVerseService::saveVerse(SavedVerseModel("v1", "Psalm 23:1",
                                                           "Yahweh is my shepherd: I shall lack nothing.",
                                                           "Read before work", {}, true)));
    }
    // Runs after every test function, with the messages trapped by ui::trapMessages in
    // initTestCase.
    void cleanup() { VELORIA_NO_MESSAGES(); }
    // Leaves the theme light after the last test of the case.
    void cleanupTestCase() { setDark(false); }

    // Each *_data function below reuses this, so those tests run once per theme row and fetch its
    // bool column dark.
    void themes_data() { ui::addThemeRows(); }

    void profileTabs_data() { themes_data(); }
    void profileTabs()
    {
        QFETCH(bool, dark);
        setDark(dark);
        auto app = openPage("ProfileScreen");
        QVERIFY(app->window());
        auto *state = app->window()->findChild<ProfileScreenState *>();
        QVERIFY(state);
        // Waits up to ten seconds for loading to end, and only then are the profile texts
        // compared.
        QVERIFY(QTest::qWaitFor([&] { return !state->loading(); }, 10000));
        QCOMPARE(textOf(app->window(), "profileName"), QString("grace"));
        QCOMPARE(textOf(app->window(), "profileBio"), QString("Walking by faith, one day at a time."));
        QVERIFY(shown(app->window(), "profileVerse"));
        QCOMPARE(textOf(app->window(), "postCount"), QString("1"));
        QVERIFY(!shown(app->window(), "noPosts"));
        QVERIFY(!shown(app->window(), "profileError"));
        ui::screenshot(app->window(), "profile-activity-" + mode(dark));

        // The saved tab is reached by clicking segment_1, which checks that the control drives
        // selectedTab. The third tab is then set directly on the state.
        ui::click(app->window(), ui::findItem(app->window(), "segment_1"));
        QCOMPARE(state->selectedTab(), 1);
        QVERIFY(shown(app->window(), "studyArchivesRow"));
        QTest::qWait(100);
        ui::screenshot(app->window(), "profile-saved-" + mode(dark));

        state->setSelectedTab(2);
        QVERIFY(shown(app->window(), "accountEditRow"));
        ui::screenshot(app->window(), "profile-profile-" + mode(dark));
    }

    void editProfile_data() { themes_data(); }
    void editProfile()
    {
        QFETCH(bool, dark);
        setDark(dark);
        // The editor receives the stored profile as a map in its profile property, so its fields
        // start from what initTestCase saved, such as the username "grace".
        const auto profile = await(ProfileService::getProfile());
        QVERIFY(profile);
        auto app = openPage("EditProfileScreen", {{"profile", profile->toVariantMap()}});
        QVERIFY(app->window());
        QCOMPARE(textOf(app->window(), "pageTitle"), QString("Edit profile"));
        QCOMPARE(textOf(app->window(), "usernameInput"), QString("grace"));
        QCOMPARE(textOf(app->window(), "saveProfileButton"), QString("Save changes"));
        QVERIFY(shown(app->window(), "goalsRow"));
        ui::screenshot(app->window(), "edit-profile-" + mode(dark));
    }

    void settings_data() { themes_data(); }
    void settings()
    {
        QFETCH(bool, dark);
        setDark(dark);
        auto app = openPage("SettingsScreen");
        QVERIFY(app->window());
        QCOMPARE(textOf(app->window(), "pageTitle"), QString("Settings"));
        // Passing the tile name as the message makes a failure name the tile that is not shown.
        for (const char *tile : {"tileEditProfile", "tileLightMode", "tileDarkMode", "tileSystemMode"})
            QVERIFY2(shown(app->window(), tile), tile);
        ui::screenshot(app->window(), "settings-" + mode(dark));
    }

    // Has no theme rows. It starts light in both the theme and the stored "theme_mode", builds the
    // whole app window, and waits until startup is ready before it reaches Settings through the
    // Navigator.
    void themeRowsSwitchTheWholeApp()
    {
        setDark(false);
        PreferenceStore::instance().setString("theme_mode", "light");
        auto app = std::make_unique<AppWindow>();
        auto *startup = app->window()->findChild<StartupState *>("startupState");
        QVERIFY(startup);
        QVERIFY(QTest::qWaitFor([&] { return startup->ready(); }, 10000));
        Navigator::instance()->open("SettingsScreen");
        QVERIFY(QTest::qWaitFor([&] { return shown(app->window(), "tileDarkMode"); }, 5000));

        // The app turns dark at once and keeps the choice; "System Default" stores "system".
        ui::clickWhenSettled(app->window(), ui::findItem(app->window(), "tileDarkMode"));
        // Finishing the animation lets isDark be checked on the end state without waiting for the
        // transition.
        VeloriaTheme::instance()->finishAnimation();
        QVERIFY(VeloriaTheme::instance()->isDark());
        QCOMPARE(PreferenceStore::instance().getString("theme_mode").value_or(QString()), QString("dark"));
        // For System only the stored string is compared; isDark is not checked after this click.
        ui::click(app->window(), ui::findItem(app->window(), "tileSystemMode"));
        QCOMPARE(PreferenceStore::instance().getString("theme_mode").value_or(QString()), QString("system"));
        // Ends on light, so both the theme and the stored mode are back where the test began.
        ui::click(app->window(), ui::findItem(app->window(), "tileLightMode"));
        VeloriaTheme::instance()->finishAnimation();
        QVERIFY(!VeloriaTheme::instance()->isDark());
    }

    // The chooser keeps the translation on the device, where every look-up reads it.
    void bibleTranslationChooser()
    {
        setDark(false);
        auto app = openPage("SettingsScreen");
        QVERIFY(app->window());
        // Choosing WEB stores the lowercase code "web", while translationLabel gives "WEB". The
        // KJV click that follows is checked through BibleService::translation instead of the
        // store.
        ui::clickWhenSettled(app->window(), ui::findItem(app->window(), "segment_web"));
        QCOMPARE(PreferenceStore::instance().getString("bible_translation").value_or(QString()),
                 QString("web"));
        QCOMPARE(BibleService::translationLabel(), QString("WEB"));
        ui::click(app->window(), ui::findItem(app->window(), "segment_kjv"));
        QCOMPARE(BibleService::translation(), QString("kjv"));
    }

    void feedback_data() { themes_data(); }
    void feedback()
    {
        QFETCH(bool, dark);
        setDark(dark);
        auto app = openPage("FeedbackScreen");
        QVERIFY(app->window());
        QCOMPARE(textOf(app->window(), "pageTitle"), QString("Feedback"));
        QCOMPARE(textOf(app->window(), "sendFeedbackButton"), QString("Send feedback"));
        // The suggestion segment is selected before the screenshot, with a 50 ms pause after the
        // click.
        ui::click(app->window(), ui::findItem(app->window(), "segment_suggestion"));
        QTest::qWait(50);
        ui::screenshot(app->window(), "feedback-" + mode(dark));
    }

    // An edit saved from another page (Settings opens the same editor) reloads the Profile tab.
    void profileReloadsAfterAnEditElsewhere()
    {
        auto profilePage = openPage("ProfileScreen");
        auto *state = profilePage->window()->findChild<ProfileScreenState *>();
        QVERIFY(QTest::qWaitFor([&] { return !state->loading(); }, 10000));
        const auto profile = await(ProfileService::getProfile());
        auto editor = openPage("EditProfileScreen", {{"profile", profile->toVariantMap()}});
        // The expected name "grace ok" is the loaded "grace" followed by the typed " ok".
        QVERIFY(ui::typeInto(editor->window(), "usernameInput", " ok"));
        ui::click(editor->window(), ui::findItem(editor->window(), "saveProfileButton"));
        // Polls for up to ten seconds on the profile window, which stays open beside the editor.
        // The new name must reach it without the page being reopened.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(profilePage->window(), "profileName"), QString("grace ok"), 10000);
        // Writes back the bio and username from initTestCase.
        await(ProfileService::updateProfile(std::nullopt, "Walking by faith, one day at a time.", "grace"));
    }
};

// The moc include after the main macro is needed because Q_OBJECT is declared in this .cpp file.
VELORIA_UI_TEST_MAIN(ProfileUiTest)
#include "profile_ui_test.moc"
