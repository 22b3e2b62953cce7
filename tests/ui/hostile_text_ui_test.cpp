// Text from users, the backend and files is shown as text. Every field a page shows holds markup (an <img>
// pointing at a trap server on this machine, <b>, <font size=7>, an entity), stored through the backend as
// the test user and a second user, and in a device calendar file. The whole app is walked by clicks, page by
// page: each shows the markup literally, no text item on screen renders it, and nothing ever asks the trap
// for the image.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/navigation/navigator.h"
#include "core/platform/device_calendar.h"
#include "services/word_focus_service.h"
#include "task_wait.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

using namespace veloria;
using veloria::test::await;

namespace {

// The text every item in the window holds, shown or not.
void collectTexts(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (item->metaObject()->indexOfProperty("text") >= 0)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectTexts(child, out);
}

QQuickItem *findIn(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, objectName))
            return found;
    return nullptr;
}

QList<QQuickItem *> textItems(QQuickWindow *window)
{
    QList<QQuickItem *> items;
    collectTexts(window->contentItem(), items);
    return items;
}

// Rendered literally: a Text or TextEdit in plain format, or an input (which has no rich format at all).
bool plain(const QQuickItem *item)
{
    const QVariant format = item->property("textFormat");
    return !format.isValid() || format.toInt() == int(Qt::PlainText);
}

QString describe(const QQuickItem *item)
{
    return QString("%1 '%2' (%3)")
        .arg(item->metaObject()->className(), item->objectName(), item->property("text").toString());
}

} // namespace

class HostileTextUiTest : public QObject
{
    Q_OBJECT

    QTcpServer trap;
    int fetches = 0;
    QString trapHost;
    std::unique_ptr<AppWindow> app;
    Navigator *navigator = Navigator::instance();
    int shellDepth = 1;

    QQuickWindow *window() const { return app->window(); }

    // Markup with the field's name at its end, so each field is found on its own.
    QString hostile(const QString &field) const
    {
        return QString("<img src=\"http://%1/trap.png\"><b>bold</b> <font size=7>big</font> &amp; %2")
            .arg(trapHost, field);
    }
    // Names have 40 characters at most: markup and the trap fill them.
    QString name(char letter) const
    {
        return QString("<b>%1</b><img src=http://%2>").arg(letter).arg(trapHost);
    }
    QString notebook() const { return QString("<img src=http://%1><b>book</b> &amp;").arg(trapHost); }

    QQuickItem *named(const QString &objectName) const { return ui::findShown(window(), objectName); }
    bool click(const QString &objectName)
    {
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = named(objectName)) != nullptr; }, 10000))
            return false;
        // A page keeps its scroll position, so a control at its top may be out of view when we come back.
        if (!ui::scrollIntoView(window(), item))
            return false;
        ui::clickWhenSettled(window(), item);
        return true;
    }

    // A text item on screen holding exactly this text (or, with `within`, holding it among other words).
    QQuickItem *showing(const QString &text, bool within = false) const
    {
        for (QQuickItem *item : textItems(app->window())) {
            const QString shown = item->property("text").toString();
            if ((within ? shown.contains(text) : shown == text) && ui::isShown(item))
                return item;
        }
        return nullptr;
    }

    // The page in view shows each text literally, and no item anywhere in the window renders the markup.
    void checkPage(const QString &page, const QStringList &exact, const QStringList &within = {})
    {
        for (const QString &text : exact)
            QTRY_VERIFY2_WITH_TIMEOUT(showing(text), qPrintable(page + " does not show: " + text), 15000);
        for (const QString &text : within)
            QTRY_VERIFY2_WITH_TIMEOUT(showing(text, true), qPrintable(page + " does not show: " + text),
                                      15000);
        QTest::qWait(300); // images a rich text asked for would be on their way now
        QStringList rendered;
        for (QQuickItem *item : textItems(app->window()))
            if (item->property("text").toString().contains("<img src=") && !plain(item))
                rendered << describe(item);
        ui::screenshot(app->window(), "hostile-" + page);
        QVERIFY2(rendered.isEmpty(), qPrintable(page + " renders markup:\n" + rendered.join('\n')));
        QCOMPARE(fetches, 0);
    }

    bool clickSection(int index) { return click(QString("destination%1").arg(index)); }

    bool clickShowing(const QString &text)
    {
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = showing(text)) != nullptr; }, 15000))
            return false;
        ui::clickWhenSettled(app->window(), item);
        return true;
    }

    void back(const QString &control = "backButton")
    {
        const int depth = navigator->depth();
        QVERIFY(click(control));
        QTRY_COMPARE(navigator->depth(), depth - 1);
    }

    void seed()
    {
        const QDate today = Clock::now().date();
        const auto other = test::signUpUser(test::randomEmail());
        const auto user =
            test::signUpUser(test::randomEmail(), "correct horse 1", {{"journey_completed", true}});
        const auto quoted = [](const QString &text) { return "'" + QString(text).replace("'", "''") + "'"; };
        const QString me = quoted(user.id), them = quoted(other.id);
        test::psql(QString("insert into profiles (id, username, bio) values (%1, %2, %3), (%4, %5, '');")
                       .arg(me, quoted(name('N')), quoted(hostile("bio")), them, quoted(name('M'))));
        test::psql(
            QString("insert into posts (id, user_id, content) values "
                    "('00000000-0000-4000-8000-%1', %2, %3), ('00000000-0000-4000-8000-%4', %5, %6);"
                    "insert into comments (post_id, user_id, content) values "
                    "('00000000-0000-4000-8000-%1', %5, %7);"
                    "insert into activity_notifications (user_id, actor_id, post_id, type, message) values "
                    "(%2, %5, '00000000-0000-4000-8000-%1', 'comment', %8);")
                .arg(user.id.right(12), me, quoted(hostile("post-mine")), other.id.right(12), them,
                     quoted(hostile("post-theirs")), quoted(hostile("comment")),
                     quoted(hostile("activity"))));
        test::psql(
            QString("insert into journal_notebooks (user_id, name) values (%1, %2);"
                    "insert into journals (user_id, title, content, folder) values (%1, %3, %4, %2);"
                    "insert into tasks (user_id, title, task_date) values (%1, %5, %6);"
                    "insert into planner_days (user_id, plan_date, daily_focus, priority_1, gratitude_1, "
                    "reflection) values (%1, %6, %7, %8, %9, %10);"
                    "insert into saved_verses (id, user_id, reference, verse_text, note) values "
                    "('hostile-' || gen_random_uuid(), %1, 'John 3:16', %11, %12);")
                .arg(me, quoted(notebook()), quoted(hostile("journal")), quoted(hostile("entry")),
                     quoted(hostile("task")), quoted(today.toString(Qt::ISODate)), quoted(hostile("focus")),
                     quoted(hostile("priority")), quoted(hostile("gratitude")), quoted(hostile("reflection")),
                     quoted(hostile("verse-text")))
                .arg(quoted(hostile("note"))));

        // A device calendar with an event today.
        QDir().mkpath(DeviceCalendar::calendarFolder());
        QFile ics(DeviceCalendar::calendarFolder() + "/hostile.ics");
        QVERIFY(ics.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString summary = QString(hostile("event")).replace(";", "\\;").replace(",", "\\,");
        ics.write(QString("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Veloria//EN\r\nX-WR-CALNAME:Home\r\n"
                          "BEGIN:VEVENT\r\nUID:h\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:%1T120000\r\n"
                          "DTEND:%1T130000\r\nSUMMARY:%2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                      .arg(today.toString("yyyyMMdd"), summary)
                      .toUtf8());
        ics.close();

        ui::signIn(user);
        await(BackendClient::instance().auth().updateUser({{"favourite_verse", hostile("favourite")}}));
        // Word Focus lives on the device: one session archived, one running.
        await(WordFocusService::start(10, hostile("archived")));
        Clock::set(Clock::now().addSecs(11 * 60));
        await(WordFocusService::complete(std::nullopt, "Still."));
        Clock::reset();
        await(WordFocusService::start(10, hostile("intention")));
    }

private slots:
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        QVERIFY(trap.listen(QHostAddress::LocalHost, 0));
        connect(&trap, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = trap.nextPendingConnection()) {
                ++fetches;
                socket->deleteLater();
            }
        });
        trapHost = QString("127.0.0.1:%1").arg(trap.serverPort());
        await(BackendClient::instance().initialize());
        seed();
        ui::setDark(false);
        app = std::make_unique<AppWindow>();
        QQuickWindow *window = app->window();
        QVERIFY(window);
        window->resize(1280, 900);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        // The notification introduction greets a first sign-in on a desktop without notifications.
        QVERIFY(QTest::qWaitFor(
            [&] { return ui::shown(window, "notNowButton") || ui::shown(window, "headerTitle"); }, 20000));
        if (ui::shown(window, "notNowButton"))
            ui::clickWhenSettled(window, ui::findItem(window, "notNowButton"));
        QVERIFY(ui::showsShellOnHome(window));
        shellDepth = navigator->depth();
    }

    void init()
    {
        fetches = 0;
        // Each section starts from the shell, so a page that failed leaves no page open over the next.
        while (navigator->depth() > shellDepth)
            navigator->pop();
        QTRY_VERIFY(ui::shown(window(), "headerTitle"));
    }
    void cleanup() { VELORIA_NO_MESSAGES(); }
    void cleanupTestCase() { app.reset(); }

    // In the order a user walks them; each page is reached from the one before.
    void home() { checkPage("home", {}, {name('N')}); }

    void journal()
    {
        QVERIFY(clickSection(1));
        checkPage("journal", {hostile("journal"), notebook()});
        QVERIFY(click("journalCardMenu"));
        QVERIFY(click("journalCardEdit"));
        QTRY_COMPARE(navigator->currentPage(), QString("JournalEditor"));
        checkPage("journal-editor", {hostile("journal")}, {notebook()});
        back("journalEditorBack");
        // The rename dialog shows the notebook's name in its field.
        QVERIFY(clickShowing(notebook()));
        QVERIFY(click("renameNotebookButton"));
        checkPage("notebook-rename", {notebook()});
        ui::pressKey(window(), Qt::Key_Escape);
    }

    void bible()
    {
        QVERIFY(clickSection(2));
        checkPage("bible-saved", {hostile("verse-text"), hostile("note")});
    }

    void community()
    {
        QVERIFY(clickSection(3));
        if (QQuickItem *close = ui::waitForItem(window(), "guideCloseButton", 5000)) {
            ui::clickWhenSettled(window(), close);
            QTRY_VERIFY(!ui::shown(window(), "guideCloseButton"));
        }
        checkPage("feed", {hostile("post-mine"), hostile("post-theirs"), name('N'), name('M')});
        // The comments button of the card that shows the post.
        QQuickItem *card = showing(hostile("post-mine"));
        QQuickItem *comments = nullptr;
        for (; card && !comments; card = card->parentItem())
            comments = findIn(card, "commentsButton");
        // Other tests' posts arrive too and may push the card down to the window's edge.
        QVERIFY(ui::scrollIntoView(window(), comments));
        ui::clickWhenSettled(window(), comments);
        QTRY_COMPARE(navigator->currentPage(), QString("CommentsScreen"));
        checkPage("comments", {hostile("post-mine"), hostile("comment"), name('M')});
        back();
        QVERIFY(click("activityButton"));
        QTRY_COMPARE(navigator->currentPage(), QString("ActivityScreen"));
        checkPage("activity", {}, {hostile("activity")});
        back();
    }

    void planner()
    {
        QVERIFY(clickSection(4));
        checkPage("planner", {hostile("task"), hostile("focus"), hostile("priority"), hostile("gratitude")});
        QVERIFY(click("plannerCalendarButton"));
        QTRY_COMPARE(navigator->currentPage(), QString("VeloriaCalendar"));
        QVERIFY(click("connectCalendars"));
        checkPage("calendar", {}, {hostile("event"), hostile("task")});
        back();
        QVERIFY(click("plannerBookletButton"));
        QTRY_COMPARE(navigator->currentPage(), QString("PlannerBookletScreen"));
        checkPage("booklet", {}, {hostile("focus")});
        QVERIFY(click("bookletDay"));
        QTRY_COMPARE(navigator->currentPage(), QString("PlannerDayDetailScreen"));
        checkPage("saved-day", {}, {hostile("focus")});
    }

    void profile()
    {
        QVERIFY(clickSection(5));
        checkPage("profile", {name('N'), hostile("bio"), hostile("favourite"), hostile("post-mine")});
        QVERIFY(clickShowing("Saved"));
        checkPage("profile-saved", {}, {hostile("verse-text")});
        QVERIFY(click("editProfileButton"));
        QTRY_COMPARE(navigator->currentPage(), QString("EditProfileScreen"));
        checkPage("edit-profile", {name('N'), hostile("bio"), hostile("favourite")});
        back();
    }

    void wordFocus()
    {
        QVERIFY(click("wordFocusButton"));
        QTRY_COMPARE(navigator->currentPage(), QString("WordFocusScreen"));
        checkPage("word-focus", {hostile("intention")});
        QVERIFY(click("archiveButton"));
        QTRY_COMPARE(navigator->currentPage(), QString("WordFocusHistory"));
        QVERIFY(click("archiveCard0")); // opens the record
        checkPage("word-focus-archive", {}, {hostile("archived")});
    }
};

VELORIA_UI_TEST_MAIN(HostileTextUiTest)
#include "hostile_text_ui_test.moc"
