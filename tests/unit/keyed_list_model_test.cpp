// The feed's rows change one by one on a reload (updated, inserted, moved, removed), never by a reset, so a
// list view keeps its delegates and scroll position.
#include "core/keyed_list_model.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veloria;

class KeyedListModelTest : public QObject
{
    Q_OBJECT

    static QVariantMap row(const QString &id, int likes) { return {{"id", id}, {"likes_count", likes}}; }

private slots:
    void reloadsKeepRowsWhereTheyCan()
    {
        KeyedListModel model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows({row("a", 0), row("b", 0)});
        QCOMPARE(model.rowCount(), 2);

        // A like on b: one row changes, nothing is rebuilt.
        model.setRows({row("a", 0), row("b", 1)});
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), KeyedListModel::EntryRole).toMap().value("likes_count").toInt(),
                 1);

        // The same rows again: no signal at all.
        model.setRows({row("a", 0), row("b", 1)});
        QCOMPARE(changes.size(), 1);

        // A new post on top is one insert, a reordering one move; nothing is rebuilt.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        model.setRows({row("c", 0), row("a", 0), row("b", 1)});
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(inserts.first().at(1).toInt(), 0);
        model.setRows({row("a", 0), row("c", 0), row("b", 1)});
        QCOMPARE(moves.size(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.rowCount(), 3);
    }

    // Whatever the change, the model ends up holding exactly the new rows, in order.
    void endsWithTheNewRows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("page appended") << QStringList{"a", "b"} << QStringList{"a", "b", "c", "d"};
        QTest::newRow("deleted in the middle") << QStringList{"a", "b", "c"} << QStringList{"a", "c"};
        QTest::newRow("new on top, old gone") << QStringList{"a", "b", "c"} << QStringList{"x", "a", "b"};
        QTest::newRow("reversed") << QStringList{"a", "b", "c", "d"} << QStringList{"d", "c", "b", "a"};
        QTest::newRow("all replaced") << QStringList{"a", "b"} << QStringList{"c"};
        QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList{};
        QTest::newRow("repeated key") << QStringList{"a", "b"} << QStringList{"b", "a", "b"};
    }
    void endsWithTheNewRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const auto rows = [](const QStringList &keys) {
            QVariantList list;
            for (const QString &key : keys)
                list << row(key, int(key.at(0).unicode()));
            return list;
        };
        KeyedListModel model;
        model.setRows(rows(before));
        QSignalSpy counts(&model, &KeyedListModel::countChanged);
        model.setRows(rows(after));
        QCOMPARE(model.entries(), rows(after));
        QCOMPARE(model.rowCount(), after.size());
        QCOMPARE(counts.size(), before.size() == after.size() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(KeyedListModelTest)
#include "keyed_list_model_test.moc"
