// The profile, edit-profile, settings and feedback screen states against the local stack, on the
// process-wide client as the app uses it.

#include "client_test_support.h"
#include "core/backend/auth_client.h"
#include "core/backend/storage_client.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/store/preference_store.h"
#include "features/community/post_card_state.h"
#include "features/feedback/feedback_screen_state.h"
#include "features/profile/edit_profile_screen_state.h"
#include "features/profile/profile_screen_state.h"
#include "features/settings/settings_screen_state.h"
#include "services/auth_service.h"
#include "services/community_service.h"
#include "services/feedback_service.h"
#include "services/journal_service.h"
#include "services/profile_service.h"
#include "services/saved_verse_service.h"
#include "test_support.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Returns the process-wide client that the whole run shares, so a sign-in or sign-out in one test
// decides which user every state built afterwards acts for.
BackendClient &backend()
{
    return BackendClient::instance();
}

// Dereferences the shared navigator, whose page stack outlives each test; init() resets it so
// depth and page checks start from a known stack.
Navigator &navigator()
{
    return *Navigator::instance();
}

// Each call registers a fresh random address through AuthService, which also makes the new account
// the current session; callers that need the id read it from the result.
QString signUp(const QString &name = QStringLiteral("Priscilla"))
{
    const auto result = await(AuthService().signup(randomEmailAddress(), name, QStringLiteral("pass word")));
    return result.user->id;
}

QJsonObject profileRow()
{
    // Reads the signed-in user's own profiles row by currentUserId(); with .single() the query
    // expects exactly one matching row.
    return await(backend()
                     .from(QStringLiteral("profiles"))
                     .select()
                     .eq(QStringLiteral("id"), backend().currentUserId())
                     .single()
                     .execute())
        .toObject();
}

// The user's feedback rows as the superuser sees them (the table is insert-only for users).
QJsonArray feedbackRows(const QString &userId)
{
    // Goes around the client as superuser because users can only insert feedback. json_agg yields
    // null when no rows match, so the coalesce turns that into '[]' and the caller gets an empty
    // array instead of a parse failure.
    const QByteArray out = psql(QStringLiteral("select coalesce(json_agg(json_build_object('type', type, "
                                               "'message', message, 'app_version', app_version)), '[]') "
                                               "from public.app_feedback where user_id = '%1'")
                                    .arg(userId));
    // QJsonDocument::fromJson gives a null document for unparseable output, and .array() on that
    // is empty, so a broken psql result reads as zero rows.
    return QJsonDocument::fromJson(out).array();
}

// A picture file of the given size in dir.
QString pictureFile(const QTemporaryDir &dir, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A partly transparent fill, so the picture has an alpha channel that the avatar pipeline must
    // handle.
    image.fill(QColor(120, 30, 40, 200));
    // The file name depends only on the width, so two pictures of the same width overwrite each
    // other in one directory. The photo test reopens photo-300.png by this name.
    const QString path = dir.filePath(QStringLiteral("photo-%1.png").arg(width));
    // QImage::save chooses PNG from the .png suffix.
    image.save(path);
    return path;
}

QStringList storedAvatars(const QString &userId)
{
    // Counts objects on the stack's disk rather than through the API, one directory per user under
    // avatars, so uploads that are no longer referenced are still counted.
    return QDir(readStack().dataDir + QStringLiteral("/storage/avatars/") + userId).entryList(QDir::Files);
}

} // namespace

// Each private slot runs in declaration order against the same signed-in state, navigator and
// preference store, so every test sets up its own account and the hooks below reset what tests
// change.
class ProfileSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The client must be initialized before any auth or table call; the sign-out drops any
        // session persisted by an earlier run, so the first test starts anonymous.
        await(backend().initialize());
        await(backend().auth().signOut());
    }

    // Runs before every test: a single ProfileScreen page means depth 1 and a known current page,
    // which externalAddresses and the failed-save test rely on.
    void init() { navigator().replaceAll(QStringLiteral("ProfileScreen")); }

    void cleanup()
    {
        // externalAddresses installs an opener that captures a local list by reference; replacing
        // it after every test keeps that lambda from being called once its list is gone.
        SettingsScreenState::setUrlOpener([](const QUrl &) { return true; });
    }

    // The limit applies after trimming: "  \n abcd \t " trims to four characters and is refused,
    // while "  abcde \n" trims to five and is stored as "abcde".
    void feedbackNeedsFiveCharactersAndIsStoredTrimmed()
    {
        const QString userId = signUp();
        FeedbackScreenState state;
        QSignalSpy messages(&state, &FeedbackScreenState::message);
        QSignalSpy sent(&state, &FeedbackScreenState::sent);

        state.setMessageText(QStringLiteral("  \n abcd \t "));
        // runSubmit returns a task, so awaiting it lets the refusal's message and the sending flag
        // settle before the checks.
        await(state.runSubmit());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Please add a little more detail."));
        QVERIFY(!state.sending());
        QVERIFY(sent.isEmpty());
        // The refusal happens before any request, so the superuser query finds no row.
        QCOMPARE(feedbackRows(userId).size(), 0);

        state.setCategory(QStringLiteral("suggestion"));
        state.setMessageText(QStringLiteral("  abcde \n"));
        await(state.runSubmit());
        QCOMPARE(sent.size(), 1);
        // Still one message: a successful send emits sent, not another message.
        QCOMPARE(messages.size(), 1);
        const QJsonArray rows = feedbackRows(userId);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0)["message"].toString(), QStringLiteral("abcde"));
        QCOMPARE(rows.at(0)["type"].toString(), QStringLiteral("suggestion"));
        // The app version is stamped by the submit path, not typed by the user.
        QCOMPARE(rows.at(0)["app_version"].toString(), QStringLiteral("1.0.1"));

        // Only the two categories exist.
        state.setCategory(QStringLiteral("praise"));
        // An unknown category is ignored and the previous choice stays.
        QCOMPARE(state.category(), QStringLiteral("suggestion"));
    }

    void feedbackFailureKeepsTheText()
    {
        // The service itself refuses without a session, with a StateError whose message() is the
        // bare text, without the "Bad state: " prefix that the screen's log line adds.
        await(backend().auth().signOut());
        const auto error = awaitError<StateError>(
            FeedbackService::submit(QStringLiteral("hello"), QStringLiteral("problem")));
        QCOMPARE(error.message(), QStringLiteral("User not logged in"));

        FeedbackScreenState state;
        QSignalSpy messages(&state, &FeedbackScreenState::message);
        QSignalSpy sent(&state, &FeedbackScreenState::sent);
        state.setMessageText(QStringLiteral(" The calendar is blank "));
        // Declares the debug line the screen logs for this failure, so the test expects it instead
        // of reporting it as stray output.
        QTest::ignoreMessage(QtDebugMsg, "FEEDBACK ERROR: Bad state: User not logged in");
        await(state.runSubmit());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(),
                 QStringLiteral("Could not send feedback. Please try again."));
        QVERIFY(!state.sending());
        QVERIFY(sent.isEmpty());
        // The failed send leaves the text as typed, outer spaces included, so the user can retry
        // without retyping.
        QCOMPARE(state.messageText(), QStringLiteral(" The calendar is blank "));
    }

    void userWithoutAProfileRow()
    {
        // Signed up through the client, so no profile row is written.
        const QString email = randomEmailAddress();
        // Empty metadata through the raw auth client writes no profiles row, unlike the
        // AuthService signup in signUp().
        await(backend().auth().signUp(email, QStringLiteral("pass word"), {}));
        ProfileScreenState state;
        await(state.runLoadProfile());
        QVERIFY(!state.loading());
        QVERIFY(state.errorText().isEmpty());
        QVERIFY(!state.hasProfile());
        // With no row the display name falls back to the part of the email before '@'.
        QCOMPARE(state.displayName(), email.section(QLatin1Char('@'), 0, 0));
        QCOMPARE(state.avatarLetter(), QStringLiteral("U")); // "user-..."
        // The default bio shown when the profile has none; bioFor returns the same text when the
        // key is missing or null.
        QCOMPARE(state.bio(), QStringLiteral("Focus • Faith • Fellowship"));
        QCOMPARE(state.email(), email);
        QVERIFY(state.avatarUrl().isEmpty());
        QVERIFY(state.posts().isEmpty());
        QCOMPARE(state.journalCount(), 0);
        QVERIFY(state.favouriteVerse().isEmpty());

        // Settings' "Edit profile" opens nothing without a row.
        SettingsScreenState settings;
        const int depth = navigator().depth();
        await(settings.runEditProfile());
        // An unchanged depth shows that Settings' edit action pushes no page when there is no
        // profile row.
        QCOMPARE(navigator().depth(), depth);

        // The profile's own "Edit Profile" opens the editor with an empty map; the username starts with
        // the display name.
        ProfileScreenState *profile = &state;
        // The task is not awaited yet: the push happens before its first suspension, so the editor
        // page is already on the stack.
        auto editing = profile->runEditProfile();
        QCOMPARE(navigator().currentPage(), QStringLiteral("EditProfileScreen"));
        // Reads the properties of the top page, the one just pushed.
        const QVariantMap opened = navigator().properties(navigator().depth() - 1);
        QCOMPARE(opened.value(QStringLiteral("profile")).toMap(), QVariantMap());
        EditProfileScreenState editor;
        editor.setProfile({});
        // The editor's username falls back to the email's local part, the same fallback the
        // profile uses.
        QCOMPARE(editor.username(), email.section(QLatin1Char('@'), 0, 0));
        QCOMPARE(editor.bio(), QString());
        navigator().pop(); // back without saving: no reload
        // The pop above resolves the pushed page's result; awaiting after it lets the task finish
        // instead of waiting forever.
        await(std::move(editing));
    }

    void postsSavedVersesAndNotes()
    {
        signUp(QStringLiteral("Anna"));
        // A private and a public post; both are counted below, so the owner's profile lists
        // private posts too.
        await(CommunityService::createPost(QStringLiteral("Waiting in the temple"), QStringLiteral("prayer"),
                                           QStringLiteral("private")));
        await(CommunityService::createPost(QStringLiteral("Eighty-four years"), QStringLiteral("prayer"),
                                           QStringLiteral("public")));
        await(SavedVerseService::saveVerse(SavedVerseModel(QStringLiteral("v1"), QStringLiteral("Luke 2:37"),
                                                           QStringLiteral("She never left the temple"),
                                                           QString(), {}, true)));
        // The only verse with a note; the first one has an empty note and stays out of the notes
        // list.
        await(SavedVerseService::saveVerse(SavedVerseModel(QStringLiteral("v2"), QStringLiteral("Luke 2:38"),
                                                           QStringLiteral("She gave thanks"),
                                                           QStringLiteral(" spoke of him "), {}, false)));
        await(JournalService::createJournal(JournalService::newId(), QStringLiteral("Morning"),
                                            QStringLiteral("Still waiting"), QStringLiteral("prayer"), {}));
        ProfileScreenState state;
        // The tab is set before loading, so the check after the load shows that loading does not
        // reset it.
        state.setSelectedTab(1);
        await(state.runLoadProfile());
        QCOMPARE(state.selectedTab(), 1); // the tab survives reloads
        QCOMPARE(state.journalCount(), 1);
        QCOMPARE(state.posts().size(), 2);
        // The public post was created second and comes first.
        QCOMPARE(state.posts().at(0).toMap().value(QStringLiteral("content")).toString(),
                 QStringLiteral("Eighty-four years")); // newest first
        QCOMPARE(state.savedVerses().size(), 2);
        QCOMPARE(state.notes().size(), 1); // only the verse with a note
        QCOMPARE(state.notes().at(0).toMap().value(QStringLiteral("reference")).toString(),
                 QStringLiteral("Luke 2:38"));

        // Deleting a post through its card reloads the profile: the count drops.
        PostCardState card;
        // The card gets the newest post's map, so the removal targets that post.
        card.setPost(state.posts().at(0).toMap());
        QSignalSpy changed(&card, &PostCardState::changed);
        // removeTask emits changed once on success. Here the profile is reloaded by hand, and the
        // count goes from 2 to 1.
        await(card.removeTask());
        QCOMPARE(changed.size(), 1);
        await(state.runLoadProfile());
        QCOMPARE(state.posts().size(), 1);
    }

    void displayValues_data()
    {
        QTest::addColumn<QJsonValue>("bio");
        QTest::addColumn<QString>("shown");
        // Undefined stands for a missing key: displayValues skips the insert for it, while Null is
        // inserted as JSON null.
        QTest::newRow("missing key") << QJsonValue(QJsonValue::Undefined) << "Focus • Faith • Fellowship";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "Focus • Faith • Fellowship";
        // An empty string is kept as it is; only a missing key or null gets the default text.
        QTest::newRow("empty text stays empty") << QJsonValue(QString()) << "";
        QTest::newRow("own bio") << QJsonValue(QStringLiteral("Serving")) << "Serving";
    }

    void displayValues()
    {
        QFETCH(QJsonValue, bio);
        QFETCH(QString, shown);
        QJsonObject row{{QStringLiteral("id"), QStringLiteral("x")}};
        if (!bio.isUndefined())
            row.insert(QStringLiteral("bio"), bio);
        // bioFor is static and reads only the row, so no backend is needed.
        QCOMPARE(ProfileScreenState::bioFor(row), shown);
        // letterFor upper-cases the first character; an empty name gives "?". These checks do not
        // depend on the row and repeat in each data row.
        QCOMPARE(ProfileScreenState::letterFor(QStringLiteral("grace")), QStringLiteral("G"));
        QCOMPARE(ProfileScreenState::letterFor(QString()), QStringLiteral("?"));
    }

    void photoIsScaledAndUnreadableFilesRefused()
    {
        QTemporaryDir dir;
        // Wider pictures are scaled down to width 900 with the ratio kept: 1800×1200 becomes
        // 900×600. The result is dereferenced, so a readable file is expected to yield bytes.
        QImage wide = QImage::fromData(*EditProfileScreenState::preparePhoto(pictureFile(dir, 1800, 1200)));
        QCOMPARE(wide.size(), QSize(900, 600));
        QImage small = QImage::fromData(*EditProfileScreenState::preparePhoto(pictureFile(dir, 300, 200)));
        // Pictures already under that width are not scaled up.
        QCOMPARE(small.size(), QSize(300, 200));

        QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Text bytes behind a .jpg name, so the suffix alone cannot make the file readable.
        junk.write("not a picture");
        junk.close();
        EditProfileScreenState state;
        QSignalSpy messages(&state, &EditProfileScreenState::message);
        // Reuses the 300-pixel file written above as the first good choice.
        state.usePhoto(QUrl::fromLocalFile(dir.filePath(QStringLiteral("photo-300.png"))));
        QVERIFY(state.hasPickedPhoto());
        const QByteArray before = state.pickedPhoto();
        state.usePhoto(QUrl::fromLocalFile(junk.fileName()));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(),
                 QStringLiteral("Could not open that photo. Please try again."));
        // A refused file only emits the message; the earlier prepared bytes stay picked.
        QCOMPARE(state.pickedPhoto(), before); // the previous choice stays
    }

    void saveUploadsTheAvatarUnderANewPathEachTime()
    {
        const QString userId = signUp(QStringLiteral("Lydia"));
        QTemporaryDir dir;
        const QRegularExpression pathForm(
            QStringLiteral("/storage/v1/object/public/avatars/%1/avatar_\\d+\\.jpg$").arg(userId));
        QString firstUrl;
        for (int round = 0; round < 2; ++round) {
            // The editor page is pushed first, so the save has a page to close; the task resolves
            // with the value it closes with.
            auto saving = navigator().push(QStringLiteral("EditProfileScreen"));
            EditProfileScreenState state;
            // Only on round 0 is the username still the signup name; round 1 starts from the name
            // saved in round 0.
            state.setProfile(profileRow().toVariantMap());
            if (round == 0)
                QCOMPARE(state.username(), QStringLiteral("Lydia"));
            // Surrounding spaces are trimmed on save, as the row and metadata checks below show.
            state.setUsername(QStringLiteral("  Lydia of Thyatira "));
            state.setBio(QStringLiteral(" Seller of purple "));
            state.setVerse(QStringLiteral(" Acts 16:14 "));
            state.usePhoto(QUrl::fromLocalFile(pictureFile(dir, 1200, 800)));
            // One save uploads the photo, updates the row and writes the verse to auth metadata,
            // not to the profile row.
            await(state.runSave());
            QCOMPARE(await(std::move(saving)), QVariant(true)); // closed with true

            const QJsonObject row = profileRow();
            const QString url = row.value(QStringLiteral("avatar_url")).toString();
            QVERIFY2(pathForm.match(url).hasMatch(), qPrintable(url));
            QCOMPARE(row.value(QStringLiteral("username")).toString(), QStringLiteral("Lydia of Thyatira"));
            QCOMPARE(row.value(QStringLiteral("bio")).toString(), QStringLiteral("Seller of purple"));
            QCOMPARE(backend().auth().currentUser()->userMetadata.value(QStringLiteral("favourite_verse")),
                     QJsonValue(QStringLiteral("Acts 16:14")));
            // The public address serves the uploaded picture.
            const HttpResult served = request("GET", QUrl(url).path());
            QCOMPARE(served.status, 200);
            // The served bytes equal pickedPhoto(), so the picked photo holds the prepared bytes
            // that are uploaded.
            QCOMPARE(served.body, state.pickedPhoto());
            // The 1200×800 source comes back 900 wide, the same cap as in the photo test.
            QCOMPARE(QImage::fromData(served.body).width(), 900);
            if (round == 0)
                firstUrl = url;
            else
                QVERIFY(url != firstUrl);
        }
        // Two files after two saves: a new upload leaves the previous avatar in storage.
        QCOMPARE(storedAvatars(userId).size(), 2);

        // Without a new photo the stored avatar stays; a cleared verse is stored as the empty text and the
        // profile no longer shows it.
        const QString kept = profileRow().value(QStringLiteral("avatar_url")).toString();
        EditProfileScreenState state;
        state.setProfile(profileRow().toVariantMap());
        QCOMPARE(state.verse(), QStringLiteral("Acts 16:14"));
        // With no new photo picked, the preview shows the stored avatar address.
        QCOMPARE(state.previewSource(), QUrl(kept));
        // Blanks trim to an empty verse, which is written as empty text, not removed from
        // metadata.
        state.setVerse(QStringLiteral("   "));
        await(state.runSave());
        QCOMPARE(profileRow().value(QStringLiteral("avatar_url")).toString(), kept);
        QCOMPARE(backend().auth().currentUser()->userMetadata.value(QStringLiteral("favourite_verse")),
                 QJsonValue(QString()));
        ProfileScreenState profile;
        await(profile.runLoadProfile());
        QVERIFY(profile.favouriteVerse().isEmpty());
        QCOMPARE(profile.avatarUrl(), kept);
        QCOMPARE(profile.displayName(), QStringLiteral("Lydia of Thyatira"));
    }

    void refusedAndFailedSavesKeepTheInputs()
    {
        const QString userId = signUp(QStringLiteral("Phoebe"));
        QTemporaryDir dir;
        EditProfileScreenState state;
        QSignalSpy messages(&state, &EditProfileScreenState::message);
        // The photo is picked before the refusal, so the later check shows it survives both
        // failures.
        state.setProfile(profileRow().toVariantMap());
        state.usePhoto(QUrl::fromLocalFile(pictureFile(dir, 640, 480)));
        const QByteArray photo = state.pickedPhoto();

        // A username of blanks is refused before anything is sent.
        state.setUsername(QStringLiteral("   "));
        // The blank username is refused before any upload, which the empty storage directory
        // confirms.
        await(state.runSave());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Please enter a username."));
        QVERIFY(storedAvatars(userId).isEmpty());

        // Signed out meanwhile: the save fails and everything typed stays.
        state.setUsername(QStringLiteral("Phoebe of Cenchreae"));
        state.setBio(QStringLiteral("Deacon"));
        state.setVerse(QStringLiteral("Romans 16:1"));
        // Signing out after editing makes the backend calls of the next save fail.
        await(backend().auth().signOut());
        // Declares the debug line the editor logs for this failure, with the error's text.
        QTest::ignoreMessage(QtDebugMsg, "PROFILE SAVE ERROR: Bad state: Sign in first");
        // The spy is created after the refusal, so it counts only the second save.
        QSignalSpy saving(&state, &EditProfileScreenState::savingChanged);
        await(state.runSave());
        QCOMPARE(saving.size(), 2); // on, then off again
        QVERIFY(!state.saving());
        QCOMPARE(messages.size(), 2);
        QCOMPARE(
            messages.at(1).at(0).toString(),
            QStringLiteral("Could not save all profile changes. Your edits are still here; please retry."));
        QCOMPARE(state.username(), QStringLiteral("Phoebe of Cenchreae"));
        QCOMPARE(state.bio(), QStringLiteral("Deacon"));
        QCOMPARE(state.verse(), QStringLiteral("Romans 16:1"));
        QCOMPARE(state.pickedPhoto(), photo);
        // The failed save pops nothing, leaving the stack as init() set it.
        QCOMPARE(navigator().currentPage(), QStringLiteral("ProfileScreen")); // nothing closed
    }

    void themeChoicesAreStored_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
        QTest::newRow("system") << "system";
    }

    void themeChoicesAreStored()
    {
        QFETCH(QString, mode);
        // A temporary state is enough: the choice goes straight to the preference store under
        // theme_mode.
        SettingsScreenState().changeTheme(mode);
        // value_or gives empty text for a missing key, so a choice that was not stored fails the
        // comparison.
        QCOMPARE(PreferenceStore::instance().getString(QStringLiteral("theme_mode")).value_or(QString()),
                 mode);
    }

    void externalAddresses()
    {
        QStringList opened;
        // Records each address in call order and reports failure only for mailto, so the support
        // path takes its failure branch.
        SettingsScreenState::setUrlOpener([&](const QUrl &url) {
            opened << url.toString();
            return !url.toString().startsWith(QLatin1String("mailto:"));
        });
        SettingsScreenState state;
        state.openShop();
        state.openDonate();
        state.openWebsite();
        state.openAccountDeletion();
        const QString mail = QStringLiteral("mailto:") + state.supportEmail();
        // contactSupport opens mailto: plus supportEmail(), and when the opener returns false it
        // logs "Could not launch " with that address.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Could not launch ") + mail));
        state.contactSupport();
        const QString site = SettingsScreenState::siteAddress();
        // Every address is built on siteAddress(), and all five reach the opener in the order
        // called.
        QCOMPARE(opened, QStringList({site + QStringLiteral("/category/all-products"),
                                      site + QStringLiteral("/donate-page"), site,
                                      site + QStringLiteral("/account-deletion"), mail}));
        // The subtitle names only the host of the site address.
        QCOMPARE(state.websiteSubtitle(), QStringLiteral("Open ") + QUrl(site).host());
        // External links go through the opener and push no page.
        QCOMPARE(navigator().depth(), 1); // nothing opened inside the app
    }

    void logoutLeavesNoPageToGoBackTo()
    {
        // Skips when the navigator has no page URL registered for the sign-in screen.
        if (navigator().pageUrl(QStringLiteral("LoginScreen")).isEmpty())
            QSKIP("the sign-in page is not part of this build");
        signUp();
        navigator().open(QStringLiteral("SettingsScreen"));
        // Two pages are stacked over the profile, so the check below shows that logout clears them
        // all.
        navigator().open(QStringLiteral("FeedbackScreen"));
        SettingsScreenState state;
        await(state.runLogout());
        QVERIFY(backend().currentUserId().isEmpty());
        // Logout replaces the whole stack with a single sign-in page.
        QCOMPARE(navigator().pages(), QStringList{QStringLiteral("LoginScreen")});
        // The sign-in page is opened in sign-in mode, not sign-up.
        QCOMPARE(navigator().properties(0).value(QStringLiteral("startInSignup")), QVariant(false));
        navigator().pop(); // the back action has nowhere to go
        // The navigator keeps its only page when asked to pop, so back cannot return to a
        // signed-in screen.
        QCOMPARE(navigator().pages(), QStringList{QStringLiteral("LoginScreen")});
    }
};

// Creates the application object and runs each private slot in declaration order.
QTEST_MAIN(ProfileSettingsTest)
#include "tst_profile_settings.moc"
