// Offline use with a stack of this test's own: record activity and save/remove verses while it is stopped,
// then start it again and sync.

#include "activity_test_support.h"
#include "core/store/preference_store.h"
#include "services/faith_activity_service.h"
#include "services/saved_verse_service.h"

#include <QJsonDocument>
#include <QtTest>

using namespace veloria;
using namespace veloria::test;

namespace {

// Sorted ids of raw rows, so comparisons ignore the order the backend returns them in.
QStringList ids(const QJsonArray &rows)
{
    QStringList out;
    for (const QJsonValue &row : rows)
        out.append(row.toObject().value(QStringLiteral("id")).toString());
    out.sort();
    return out;
}

} // namespace

class OfflineSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void recordAndSaveOfflineThenCatchUp()
    {
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_SCRIPT"))
            QSKIP("VELORIA_STACK_SCRIPT and VELORIA_SERVER_BIN are set by ctest");
        // A stack owned by this slot, which it stops and later restarts on the same port.
        OwnStack stack({});
        QVERIFY(stack.started());
        const BackendConfig config = stack.config();
        initClient(config);
        const QString user = signUpFresh();

        // Together with the saved verse's own activity this gives the two rows expected before
        // going offline.
        await(FaithActivityService::record(QStringLiteral("bible")));
        const auto kept = SavedVerseModel(QStringLiteral("v-kept"), QStringLiteral("Psalm 46:10"),
                                          QStringLiteral("Be still"), {},
                                          QStringLiteral("2025-03-04T09:00:00.123456"), false);
        const auto dropped = SavedVerseModel(QStringLiteral("v-dropped"), QStringLiteral("Psalm 46:1"),
                                             QStringLiteral("Refuge"), {},
                                             QStringLiteral("2025-03-04T08:00:00.123456"), false);
        await(SavedVerseService::saveVerse(dropped));
        QCOMPARE(await(FaithActivityService::load()).size(), 2);

        // Offline: everything lands on the device; nothing fails towards the caller.
        QVERIFY(stack.stop());
        // While the stack is stopped, record and saveVerse still return normally; the writes are
        // kept on the device.
        await(FaithActivityService::record(QStringLiteral("journal"), 1, QStringLiteral("entry-1")));
        await(FaithActivityService::record(QStringLiteral("planner"), 1, QStringLiteral("task-1")));
        await(SavedVerseService::saveVerse(kept));
        await(SavedVerseService::deleteVerse(dropped.id()));
        // A second delete of the same verse is accepted, and the tombstone list still holds its id
        // only once.
        await(SavedVerseService::deleteVerse(dropped.id()));
        QCOMPARE(FaithActivityService::cached().size(), 5); // bible, saved_verse ×2, journal, planner
        QCOMPARE(await(FaithActivityService::load()).size(), 5);
        const auto offline = await(SavedVerseService::loadSavedVerses());
        QCOMPARE(offline.size(), 1);
        QCOMPARE(offline.first().id(), kept.id());
        PreferenceStore &store = PreferenceStore::instance();
        // An offline delete is kept in the preference store under deleted_saved_verses_ plus the
        // user's id.
        QCOMPARE(store.getStringList(QStringLiteral("deleted_saved_verses_") + user).value(),
                 QStringList{dropped.id()});

        // Back online on the same port: the next syncs carry everything up.
        QVERIFY(stack.restart());
        // After the restart the next load sends the activities held on the device, so the table
        // then holds all five.
        QCOMPARE(await(FaithActivityService::load()).size(), 5);
        QCOMPARE(ids(selectAll(QStringLiteral("faith_activity"), user)).size(), 5);
        // Loading saved verses uploads kept, removes dropped from the server and clears the
        // tombstone key, as the three checks below show.
        const auto online = await(SavedVerseService::loadSavedVerses());
        QCOMPARE(online.size(), 1);
        QCOMPARE(online.first(), kept);
        QCOMPARE(ids(selectAll(QStringLiteral("saved_verses"), user)), QStringList{kept.id()});
        QVERIFY(!store.contains(QStringLiteral("deleted_saved_verses_") + user));
        await(BackendClient::instance().auth().signOut());
    }
};

QTEST_GUILESS_MAIN(OfflineSyncTest)
#include "tst_offline_sync.moc"
