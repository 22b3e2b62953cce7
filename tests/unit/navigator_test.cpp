/*
 * Exercises the Navigator page stack: a push started as a coroutine completes with the value later
 * passed to pop, a push whose page is cut off by replace or replaceAll completes with an invalid
 * result, the bottom page is never popped, and an unknown page name is refused with a warning. The
 * start helper launches each push and returns a shared record that the test polls while the event
 * loop runs.
 */
#include "core/navigation/navigator.h"

#include <QSignalSpy>
#include <QtTest>

using veloria::Navigator;

namespace {

// Starts a push and records its result once it completes.
struct PendingPush
{
    bool done = false;
    QVariant result;
};

std::shared_ptr<PendingPush> start(Navigator &navigator, const QString &page,
                                   const QVariantMap &properties = {})
{
    // Shared ownership keeps the record alive for both the test and the suspended coroutine, which
    // may resume after start has returned.
    auto pending = std::make_shared<PendingPush>();
    // The lambda captures nothing and takes every argument by value, so the coroutine frame holds
    // its own copies and does not depend on the temporary closure or on the caller's references
    // once start returns.
    [](Navigator &navigator, QString page, QVariantMap properties,
       std::shared_ptr<PendingPush> pending) -> QCoro::Task<> {
        // Suspends until the navigator completes this push, either with whatever pop handed back
        // or with an invalid QVariant.
        pending->result = co_await navigator.push(page, properties);
        pending->done = true;
    }(navigator, page, properties, pending);
    return pending;
}

} // namespace

class NavigatorTest : public QObject
{
    Q_OBJECT

private slots:
    void pushCompletesWithThePoppedResult()
    {
        Navigator navigator(nullptr);
        navigator.replaceAll("BackendReadyPage");
        auto editor = start(navigator, "VeloriaLoadingScreen", {{"message", "Loading comments..."}});
        QCOMPARE(navigator.pages(), QStringList({"BackendReadyPage", "VeloriaLoadingScreen"}));
        QCOMPARE(navigator.properties(1).value("message").toString(), QString("Loading comments..."));
        QCOMPARE(navigator.pageUrl("VeloriaLoadingScreen"),
                 QUrl("qrc:/Veloria/widgets/VeloriaLoadingScreen.qml"));

        navigator.pop(QVariantMap{{"saved", true}});
        QCOMPARE(navigator.currentPage(), QString("BackendReadyPage"));
        // The waiting coroutine resumes on the next turn of the event loop, after the stack settled.
        QVERIFY(!editor->done);
        QTRY_VERIFY(editor->done);
        QCOMPARE(editor->result.toMap().value("saved").toBool(), true);
    }

    void replacedPagesCompleteWithoutResult()
    {
        Navigator navigator(nullptr);
        navigator.replaceAll("BackendReadyPage");
        auto first = start(navigator, "VeloriaLoadingScreen");
        auto second = start(navigator, "StartupView");
        // replace swaps only the top page (StartupView), so only the second push completes; the
        // first page stays below it.
        navigator.replace("VeloriaCard");
        QCOMPARE(navigator.pages(), QStringList({"BackendReadyPage", "VeloriaLoadingScreen", "VeloriaCard"}));
        QTRY_VERIFY(second->done);
        QVERIFY(!second->result.isValid());
        // The first push is still pending because its page is still on the stack.
        QVERIFY(!first->done);

        QSignalSpy all(&navigator, &Navigator::replacedAll);
        navigator.replaceAll("StartupView");
        QCOMPARE(navigator.pages(), QStringList({"StartupView"}));
        QCOMPARE(all.count(), 1);
        QTRY_VERIFY(first->done);
        QVERIFY(!first->result.isValid());
    }

    void lastPageIsNeverPopped()
    {
        Navigator navigator(nullptr);
        navigator.replaceAll("BackendReadyPage");
        QSignalSpy popped(&navigator, &Navigator::popped);
        // With a single page on the stack, this pop is ignored and emits nothing.
        navigator.pop();
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(popped.count(), 0);
    }

    void unknownPageIsRefused()
    {
        Navigator navigator(nullptr);
        QTest::ignoreMessage(QtWarningMsg, "Navigator: no page named NoSuchScreen");
        auto pending = start(navigator, "NoSuchScreen");
        // An unknown page completes the push at once, before start returns, with no event loop
        // turn needed.
        QVERIFY(pending->done);
        QCOMPARE(navigator.depth(), 0);
    }
};

QTEST_GUILESS_MAIN(NavigatorTest)
#include "navigator_test.moc"
