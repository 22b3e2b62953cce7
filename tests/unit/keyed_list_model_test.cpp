// The feed's rows update in place when a reload keeps the posts, and reset only when the list changes.
#include "widgets/community/keyed_list_model.h"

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
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 2);

        // A like on b: one row changes, nothing is rebuilt.
        model.setRows({row("a", 0), row("b", 1)});
        QCOMPARE(resets.size(), 1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), KeyedListModel::EntryRole).toMap().value("likes_count").toInt(),
                 1);

        // The same rows again: no signal at all.
        model.setRows({row("a", 0), row("b", 1)});
        QCOMPARE(changes.size(), 1);

        // A new post on top or a reordering rebuilds the list.
        model.setRows({row("c", 0), row("a", 0), row("b", 1)});
        QCOMPARE(resets.size(), 2);
        model.setRows({row("a", 0), row("c", 0), row("b", 1)});
        QCOMPARE(resets.size(), 3);
        QCOMPARE(model.rowCount(), 3);
    }
};

QTEST_GUILESS_MAIN(KeyedListModelTest)
#include "keyed_list_model_test.moc"
