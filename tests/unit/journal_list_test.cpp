// The journal list as a search and the notebook filter change it: the rows shown always equal a plain
// filter over the loaded entries, and the rows that stay are never removed and inserted again (the view
// keeps their cards), with no reset.
#include "journal_entry_list_model.h"
#include "journal_screen_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace veloria;

namespace {

QList<JournalListEntry> fixture()
{
    // Varied enough that each step of typing shows a different set, and some rows without a folder.
    const QStringList titles{"Morning Grace", "Still waters", "Bread of life", "Quiet evening", "",
                             "Psalm 23",      "MERCY new",    "Light",         "Gratitude list"};
    const QStringList bodies{"The Lord is my shepherd",   "mercy and **grace**", "still, small voice",
                             "bread broken for many",     "Ünïcode straße",      "",
                             "grace upon grace\nand rest"};
    QList<JournalListEntry> entries;
    for (int i = 0; i < 120; ++i) {
        JournalListEntry entry;
        entry.id = QStringLiteral("id-%1").arg(i);
        entry.title = titles[i % titles.size()];
        entry.content = bodies[(i * 5) % bodies.size()] + (i % 4 == 0 ? QStringLiteral(" psalm") : QString());
        entry.category = i % 3 == 0 ? QStringLiteral("Prayer") : QStringLiteral("Reflection");
        if (i % 7 != 0)
            entry.folder = QStringList{"Psalms", "Letters", "My Notebook", "Work"}[i % 4];
        entry.createdAt = QStringLiteral("2026-12-%1T08:00:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        entries.append(entry);
    }
    return entries;
}

// The filter spelled out the slow way: any searched field holds the trimmed query, ignoring case.
QStringList bruteForce(const QList<JournalListEntry> &entries, const QString &query,
                       const std::optional<QString> &notebook)
{
    const QString q = query.trimmed();
    QStringList ids;
    for (const JournalListEntry &entry : entries) {
        if (notebook && entry.folder.value_or(QStringLiteral("My Notebook")) != *notebook)
            continue;
        QStringList fields{entry.title, entry.content, entry.category};
        if (entry.folder)
            fields << *entry.folder;
        if (!q.isEmpty() && std::none_of(fields.cbegin(), fields.cend(), [&](const QString &field) {
                return field.contains(q, Qt::CaseInsensitive);
            }))
            continue;
        ids << entry.id;
    }
    return ids;
}

QStringList shownIds(const JournalEntryListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), JournalEntryListModel::EntryIdRole).toString();
    return ids;
}

} // namespace

class JournalListTest : public QObject
{
    Q_OBJECT

private slots:
    void filteredRowsMatchAPlainFilter()
    {
        const QList<JournalListEntry> entries = fixture();
        JournalSearchIndex index;
        index.reset(entries);
        JournalEntryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        // Typing on, deleting, a query that matches nothing, spaces, other case, a notebook chosen and
        // dropped while a query stands, the default notebook for rows without one.
        struct Step
        {
            QString query;
            std::optional<QString> notebook;
        };
        const QList<Step> steps{
            {"", std::nullopt},         {"g", std::nullopt},      {"gr", std::nullopt},
            {"gra", std::nullopt},      {"grace", std::nullopt},  {"grace ", std::nullopt},
            {"grace u", std::nullopt},  {"grace", std::nullopt},  {"gr", std::nullopt},
            {"  MERCY ", std::nullopt}, {"mercy", "Psalms"},      {"mercy", "My Notebook"},
            {"", "My Notebook"},        {"", "Letters"},          {"psalm", "Letters"},
            {"psalm", std::nullopt},    {"straße", std::nullopt}, {"STRASSE", std::nullopt},
            {"zzz", std::nullopt},      {"zzzz", std::nullopt},   {"", std::nullopt},
            {"**", std::nullopt},       {"prayer", "Work"},       {"", "Nowhere"},
            {"", std::nullopt},
        };
        for (const Step &step : steps) {
            // Persistent indexes on the rows that stay must outlive the change.
            const QStringList before = shownIds(model);
            const QStringList expected = bruteForce(entries, step.query, step.notebook);
            QList<QPersistentModelIndex> staying;
            for (int row = 0; row < before.size(); ++row)
                if (expected.contains(before[row]))
                    staying << QPersistentModelIndex(model.index(row));

            QList<JournalListEntry> shown;
            for (qsizetype i : index.visible(step.query, step.notebook))
                shown << entries[i];
            model.show(shown);

            const QString where = QStringLiteral("query '%1' notebook '%2'")
                                      .arg(step.query, step.notebook.value_or(QStringLiteral("(all)")));
            QVERIFY2(shownIds(model) == expected, qPrintable(where));
            for (const QPersistentModelIndex &kept : staying)
                QVERIFY2(kept.isValid(), qPrintable(where + QStringLiteral(": a staying row was removed")));
        }
        QCOMPARE(resets.size(), 0);
    }

    void aReloadChangesOnlyWhatDiffers()
    {
        QList<JournalListEntry> entries = fixture().mid(0, 10);
        JournalEntryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.show(entries.mid(0, 4)); // the newest page first
        const QPersistentModelIndex first(model.index(0));

        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.show(entries); // then the whole history: one insert after the page
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(inserts.first().at(1).toInt(), 4);
        QCOMPARE(inserts.first().at(2).toInt(), 9);
        QCOMPARE(removals.size(), 0);
        QCOMPARE(changes.size(), 0);

        // An edit elsewhere, a deletion and a new entry on top.
        QList<JournalListEntry> next = entries;
        next[3].title = QStringLiteral("Edited");
        next.removeAt(6);
        JournalListEntry added;
        added.id = QStringLiteral("new");
        added.title = QStringLiteral("Newest");
        next.prepend(added);
        inserts.clear();
        model.show(next);
        QCOMPARE(shownIds(model), [&] {
            QStringList ids;
            for (const JournalListEntry &entry : next)
                ids << entry.id;
            return ids;
        }());
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(removals.size(), 1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.data(model.index(4), JournalEntryListModel::TitleRole).toString(), QString("Edited"));
        QVERIFY(first.isValid());
        QCOMPARE(first.row(), 1);
    }
};

QTEST_GUILESS_MAIN(JournalListTest)
#include "journal_list_test.moc"
