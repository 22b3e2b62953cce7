/*
 * Unit tests for start-up. They cover the order of StartupState's changed signals across a failed
 * initialize and a retried one, the software-renderer choice from a table of environment values
 * and render-node presence, and that a StartupState deleted during an attempt gets no later
 * change. Before each test, init deletes the local stack client file, so initialize finds no stack
 * unless the test writes one with writeClientFile.
 */
#include "app_root/renderer_choice.h"
#include "app_root/startup_state.h"
#include "core/build_settings.h"
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using veloria::StartupState;

namespace {

// QVERIFY inside this void helper only returns from the helper when it fails, so the calling test
// carries on after a failed open.
void writeClientFile(const QByteArray &json)
{
    QDir().mkpath(veloria::dataDir() + "/stack");
    QFile file(veloria::localStackClientFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function, not just once.
    void init() { QFile::remove(veloria::localStackClientFile()); }

    void failureThenRetryThenReady()
    {
        StartupState state;
        // Each change as (ready, failed), in order.
        QStringList seen;
        // The lambda reads both flags at each emission, so every entry is the state just after
        // that change, for example "-F" for not ready and failed.
        connect(&state, &StartupState::changed, this,
                [&] { seen << QString("%1%2").arg(state.ready() ? "R" : "-", state.failed() ? "F" : "-"); });

        state.initialize(); // no stack
        // QTRY_VERIFY spins the event loop until failed() is true or the default timeout passes,
        // because the attempt finishes asynchronously.
        QTRY_VERIFY(state.failed());
        QCOMPARE(seen, QStringList({"--", "-F"}));

        writeClientFile("{\"url\": \"http://127.0.0.1:9\", \"anon_key\": \"key\"}");
        seen.clear();
        state.initialize();
        // The retry begins from a failed state, and its first emission already shows failed
        // cleared.
        QCOMPARE(seen, QStringList({"--"})); // the spinner is back before the attempt has an answer
        QTRY_VERIFY(state.ready());
        QCOMPARE(seen, QStringList({"--", "R-"}));
    }

    void softwareRendererOnlyWithoutHardwareAndUnlessTheUserChose_data()
    {
        QTest::addColumn<QByteArray>("quickBackend");
        QTest::addColumn<QByteArray>("rhiBackend");
        QTest::addColumn<QByteArray>("libglAlwaysSoftware");
        QTest::addColumn<bool>("renderNode");
        QTest::addColumn<bool>("software");
        // An empty QByteArray stands for an unset value. The columns go positionally into the
        // struct built at the comparison: quick backend, RHI backend, libglAlwaysSoftware value,
        // render node present.
        QTest::newRow("a GPU") << QByteArray() << QByteArray() << QByteArray() << true << false;
        QTest::newRow("no render node") << QByteArray() << QByteArray() << QByteArray() << false << true;
        QTest::newRow("Mesa told to rasterise")
            << QByteArray() << QByteArray() << QByteArray("1") << true << true;
        // The value " True" has a leading space and a capital, and this row expects it to count as
        // set.
        QTest::newRow("Mesa told so in words")
            << QByteArray() << QByteArray() << QByteArray(" True") << true << true;
        QTest::newRow("Mesa told not to") << QByteArray() << QByteArray() << QByteArray("0") << true << false;
        QTest::newRow("the user's Qt Quick backend")
            << QByteArray("opengl") << QByteArray() << QByteArray() << false << false;
        // An explicit graphics API outranks both a missing render node and libglAlwaysSoftware
        // "1".
        QTest::newRow("the user's graphics API")
            << QByteArray() << QByteArray("opengl") << QByteArray("1") << false << false;
    }

    void softwareRendererOnlyWithoutHardwareAndUnlessTheUserChose()
    {
        QFETCH(QByteArray, quickBackend);
        QFETCH(QByteArray, rhiBackend);
        QFETCH(QByteArray, libglAlwaysSoftware);
        QFETCH(bool, renderNode);
        QFETCH(bool, software);
        QCOMPARE(
            veloria::prefersSoftwareRenderer({quickBackend, rhiBackend, libglAlwaysSoftware, renderNode}),
            software);
    }

    void aClosedStartupIsLeftAlone()
    {
        auto *state = new StartupState;
        QSignalSpy changed(state, &StartupState::changed);
        state->initialize();
        delete state; // the attempt finishes later and must not touch it
        QTest::qWait(50);
        // The single change counted is the one initialize emits before returning. The 50 ms wait
        // lets the attempt finish after the delete without adding a second.
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
