// Reminders, Word Focus (no session, running, finished), the Study Archives and the journey's three steps
// against the local stack, light and dark.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/theme/veloria_theme.h"
#include "services/reminder_service.h"
#include "services/word_focus_service.h"
#include "task_wait.h"
#include "test_support.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>

using namespace veloria;
using veloria::test::await;

class RhythmUiTest : public QObject
{
    Q_OBJECT

    static std::unique_ptr<AppWindow> open(const QString &page)
    {
        // Builds a new window straight from the page's URL with no properties, then waits until it
        // is exposed. Each test opens its page this way rather than navigating.
        auto app = std::make_unique<AppWindow>(Navigator::instance()->pageUrl(page), QVariantMap{});
        QTest::qWaitForWindowExposed(app->window());
        return app;
    }

    // Reads the live theme for screenshot names, since the row flag is fetched only in init.
    static QString themeName() { return VeloriaTheme::instance()->isDark() ? "dark" : "light"; }

    // Whether a Text item showing exactly this text is on screen.
    static bool showsText(QQuickItem *root, const QString &text)
    {
        // Searches depth first. An item matches only if it is shown, is a QQuickText and its text
        // is exactly equal; otherwise each child item is searched in turn.
        if (ui::isShown(root) && root->inherits("QQuickText") && root->property("text").toString() == text)
            return true;
        const auto children = root->childItems();
        return std::any_of(children.begin(), children.end(),
                           [&](QQuickItem *child) { return showsText(child, text); });
    }

    static QQuickItem *shown(QQuickWindow *window, const QString &objectName)
    {
        QQuickItem *item = ui::findItem(window, objectName);
        // Returns the item only when it exists and is shown, otherwise null, so the result works
        // both as a condition and as a pointer.
        return item && ui::isShown(item) ? item : nullptr;
    }

    // Builds a solid 320 by 200 image, saves it as JPEG at quality 72 into memory, and returns the
    // bytes as base64, the form archive passes to WordFocusService::complete.
    static QString photo()
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor("#B9868D"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 72);
        return QString::fromLatin1(bytes.toBase64());
    }

private slots:
    // Making the theme rows global runs every test once per row; init reads the row through
    // QFETCH_GLOBAL.
    void initTestCase_data() { ui::addThemeRows(); }

    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        await(BackendClient::instance().initialize());
        // One fresh user is signed in and shared by all rows and tests.
        const auto user = test::signUpUser(test::randomEmail());
        ui::signIn(user);
    }

    void init()
    {
        // Sets the platform dark flag from the row and puts the theme in System mode so it follows
        // that flag. It then finishes the animation and resets the clock, so no test starts on a
        // time an earlier one set.
        QFETCH_GLOBAL(bool, dark);
        ui::setSystemDark(dark);
        VeloriaTheme::instance()->setMode(ThemeMode::System);
        VeloriaTheme::instance()->finishAnimation();
        Clock::reset();
    }

    void cleanup()
    {
        // The clock is reset again here because wordFocusInItsThreeStates and archive move it
        // forward.
        Clock::reset();
        VELORIA_NO_MESSAGES();
    }

    void remindersPage()
    {
        auto app = open("RemindersScreen");
        QQuickWindow *window = app->window();
        // The save button being shown is taken as the page having loaded before its texts are
        // searched.
        QTRY_VERIFY(shown(window, "saveReminders"));
        QQuickItem *root = window->contentItem();
        for (const char *text : {"Build a gentle rhythm.", "Community notifications", "New community posts",
                                 "Likes and replies", "Your personal rhythm", "Faith check-in encouragement",
                                 "Your Word Focus time", "Weekly encouragement"})
            QVERIFY2(showsText(root, text), text);
        QCOMPARE(ui::findItem(window, "reminderTime500")->property("text").toString(), "8:00 PM");
        ui::screenshot(window, "reminders-" + themeName());
    }

    void clickingAReminderRowTogglesIt()
    {
        auto app = open("RemindersScreen");
        QQuickWindow *window = app->window();
        QTRY_VERIFY(shown(window, "saveReminders"));
        // Reloads the stored reminders on each call and returns whether id 600 is on. The checks
        // therefore see what was saved, not only what the page shows.
        const auto enabled = [] {
            const QList<ReminderModel> list = await(ReminderService::load());
            return std::find_if(list.begin(), list.end(), [](const auto &r) { return r.id() == 600; })
                ->enabled();
        };
        // Row 600 starts off, which relies on the save at the end of the previous row's run.
        QVERIFY(!enabled());
        // The row's centre is its title and subtitle, away from the switch itself.
        ui::click(window, ui::findItem(window, "reminderSwitch600"));
        QTRY_VERIFY(enabled());
        QTRY_VERIFY(ui::findItem(window, "saveReminders")->isEnabled());
        await(ReminderService::save(ReminderModel::defaults())); // the next theme's run starts from off
    }

    // The study length is reached by Tab and chosen by Space, like any other control.
    void theLengthIsChosenByKeyboard()
    {
        // Cancelling any session first makes the page show the length choice and the Begin button.
        await(WordFocusService::cancel());
        auto app = open("WordFocusScreen");
        QQuickWindow *window = app->window();
        QTRY_VERIFY(shown(window, "beginButton"));
        QQuickItem *longest = ui::findItem(window, "minutes25");
        // Presses Tab at most 20 times until minutes25 holds focus, so the loop always ends and
        // the check below fails if focus never arrives.
        for (int i = 0; i < 20 && !longest->hasActiveFocus(); ++i)
            ui::pressKey(window, Qt::Key_Tab);
        QVERIFY(longest->hasActiveFocus());
        // visualFocus must be true too, so the focus is drawn and not only held.
        QVERIFY(longest->property("visualFocus").toBool());
        ui::pressKey(window, Qt::Key_Space);
        QTRY_VERIFY(longest->property("selected").toBool());
        // Choosing 25 must leave minutes15 unselected.
        QVERIFY(!ui::findItem(window, "minutes15")->property("selected").toBool());
    }

    void theIntentionWrapsAndKeepsWholeCharacters()
    {
        await(WordFocusService::cancel());
        auto app = open("WordFocusScreen");
        QQuickWindow *window = app->window();
        QTRY_VERIFY(shown(window, "beginButton"));
        QQuickItem *input = ui::findItem(window, "intentionFieldInput");
        // The height of the empty field is recorded, to compare against after typing.
        const qreal oneLine = input->height();

        // A long unbroken word wraps inside the column instead of running past it.
        QVERIFY(ui::typeInto(window, "intentionFieldInput", QString(70, 'w')));
        // Seventy unbroken 'w's must wrap: the height grows past 1.5 lines, lineCount is exactly
        // 2, and contentWidth stays within the field's width.
        QTRY_VERIFY(input->height() > oneLine * 1.5);
        QCOMPARE(input->property("lineCount").toInt(), 2);
        QVERIFY(input->property("contentWidth").toReal() <= input->width());
        ui::screenshot(window, "word-focus-long-intention-" + themeName());

        // Pasting past the limit cuts before the emoji that does not fit, never inside it.
        QTest::keySequence(window, QKeySequence::SelectAll);
        QGuiApplication::clipboard()->setText(QString(139, 'a') + QString::fromUtf8("🙏🙏"));
        QTest::keySequence(window, QKeySequence::Paste);
        // The expected text is the 139 letters plus one emoji. The second emoji is dropped whole,
        // with no lone half of its UTF-16 surrogate pair left behind.
        const QString expected = QString(139, 'a') + QString::fromUtf8("🙏");
        QTRY_COMPARE(input->property("text").toString(), expected);
    }

    void wordFocusInItsThreeStates()
    {
        // The first of three windows opens with no session, as the cancel leaves it.
        await(WordFocusService::cancel());
        {
            auto app = open("WordFocusScreen");
            QQuickWindow *window = app->window();
            QTRY_VERIFY(shown(window, "beginButton"));
            QCOMPARE(ui::findItem(window, "focusHeading")->property("text").toString(),
                     "Step away. Open the Word.");
            QVERIFY(!shown(window, "endButton"));
            ui::screenshot(window, "word-focus-none-" + themeName());
        }
        // Starts a 15-minute session, so the running window's time must begin with "1", as in
        // "15:00" or "14:59".
        const WordFocusSession session = await(WordFocusService::start(15, "Psalm 23 and a quiet heart"));
        {
            auto app = open("WordFocusScreen");
            QQuickWindow *window = app->window();
            QTRY_VERIFY(shown(window, "timeLabel"));
            QVERIFY(ui::findItem(window, "timeLabel")->property("text").toString().startsWith("1"));
            QCOMPARE(ui::findItem(window, "focusHeading")->property("text").toString(), "Stay present.");
            QVERIFY(shown(window, "endButton"));
            ui::screenshot(window, "word-focus-running-" + themeName());
        }
        // Moving the clock five seconds past endsAt makes the newly opened window show the
        // finished state, with the time at "00:00".
        Clock::set(session.endsAt().addSecs(5));
        {
            auto app = open("WordFocusScreen");
            QQuickWindow *window = app->window();
            QTRY_VERIFY(shown(window, "completeButton"));
            QCOMPARE(ui::findItem(window, "timeLabel")->property("text").toString(), "00:00");
            // Complete stays disabled until a summary exists; setting the field's text property
            // directly is enough to enable it.
            QVERIFY(!ui::findItem(window, "completeButton")->isEnabled());
            ui::findItem(window, "summaryField")->setProperty("text", "Psalm 23: the Lord leads, I follow.");
            QTRY_VERIFY(ui::findItem(window, "completeButton")->isEnabled());
            ui::screenshot(window, "word-focus-finished-" + themeName());
        }
    }

    void archive()
    {
        // Starts from real time and no session, then runs a 25-minute session to its end by
        // setting the clock to endsAt and completes it with the photo and a summary. This leaves
        // one archive card for the page.
        Clock::reset();
        await(WordFocusService::cancel());
        const WordFocusSession session = await(WordFocusService::start(25, "John 15"));
        Clock::set(session.endsAt());
        await(WordFocusService::complete(photo(), "Abide: stay close, and the fruit follows."));
        auto app = open("WordFocusHistory");
        QQuickWindow *window = app->window();
        QTRY_VERIFY(shown(window, "archiveCard0"));
        QVERIFY(showsText(window->contentItem(), "Your photos and reflections stay private on this device."));
        // The "25 minutes" text matches the length of the session started above.
        QVERIFY(showsText(window->contentItem(), "25 minutes set apart"));
        ui::click(window, ui::findItem(window, "archiveCard0"));
        QTRY_VERIFY(showsText(window->contentItem(), "Focus: John 15"));
        // The given 200 ms wait is the only guard that the decoded photo appears in the
        // screenshot.
        QTest::qWait(200); // the photo decodes asynchronously
        ui::screenshot(window, "word-focus-archive-" + themeName());
    }

    void journeySteps()
    {
        auto app = open("FaithPreferences");
        QQuickWindow *window = app->window();
        // Waits until the main button is enabled before any click on the first step.
        QTRY_VERIFY(ui::findItem(window, "journeyMain")->isEnabled());
        QTRY_VERIFY(showsText(window->contentItem(), "Meet your everyday companions."));
        // Clicking companion5 must change the companion title to "Time set apart".
        ui::click(window, ui::findItem(window, "companion5"));
        QTRY_COMPARE(ui::findItem(window, "companionTitle")->property("text").toString(), "Time set apart");
        QTest::qWait(450); // the steps cross-fade
        ui::screenshot(window, "journey-step1-" + themeName());

        ui::click(window, ui::findItem(window, "journeyMain"));
        QTRY_VERIFY(shown(window, "chooseAll"));
        // On the second step the main button stays disabled until a choice is made; chooseAll then
        // enables it.
        QVERIFY(!ui::findItem(window, "journeyMain")->isEnabled());
        ui::click(window, ui::findItem(window, "chooseAll"));
        QTRY_VERIFY(ui::findItem(window, "journeyMain")->isEnabled());
        QTest::qWait(450); // the steps cross-fade
        ui::screenshot(window, "journey-step2-" + themeName());

        ui::click(window, ui::findItem(window, "journeyMain"));
        QTRY_VERIFY(shown(window, "journeyTime"));
        // After chooseAll, the third step lists all four choices in this order.
        QCOMPARE(ui::findItem(window, "focusLine")->property("text").toString(),
                 "Your focus: Bible consistency, Prayer, Productivity, Journaling");
        QCOMPARE(ui::findItem(window, "journeyMain")->property("text").toString(), "Make Veloria mine");
        QTest::qWait(450); // the steps cross-fade
        ui::screenshot(window, "journey-step3-" + themeName());
    }
};

VELORIA_UI_TEST_MAIN(RhythmUiTest)
#include "rhythm_ui_test.moc"
