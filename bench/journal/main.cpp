// Prints the time the journal screen needs to filter 5,000 loaded entries for one keystroke of search, and
// the time to format a 10,000-character entry (runs and the rich text the card draws). Targets: under 5 ms.
#include "journal_screen_state.h"
#include "journal_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>

using namespace veloria;

namespace {

// Words with markup markers, such as **hope** and [blue]still[/blue], are mixed in so generated
// text exercises the formatter as well as the search.
const QStringList words{"grace",
                        "mercy",
                        "peace",
                        "Lord",
                        "morning",
                        "prayer",
                        "thank",
                        "you",
                        "for",
                        "the",
                        "quiet",
                        "strength",
                        "**hope**",
                        "*rest*",
                        "==joy==",
                        "__faith__",
                        "[blue]still[/blue]",
                        "waters",
                        "Psalm",
                        "23",
                        "today",
                        "and",
                        "family",
                        "work",
                        "light"};

// Appends random words, each followed by a newline with a 1-in-12 chance or otherwise by a space,
// until the text reaches `length`. It then cuts to exactly `length`, so the last word may be
// truncated.
QString sentence(QRandomGenerator &random, int length)
{
    QString text;
    while (text.size() < length)
        text += words[int(random.bounded(words.size()))] + (random.bounded(12) == 0 ? "\n" : " ");
    return text.left(length);
}

struct Figures
{
    double mean = 0, worst = 0;
};

// Times each call separately. The mean is built by adding m / n for every sample, and worst is the
// largest sample; callers pass 5 to 200 rounds.
template <typename Fn> Figures time(int rounds, Fn fn)
{
    QList<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    Figures f;
    for (double m : ms)
        f.mean += m / ms.size();
    f.worst = *std::max_element(ms.cbegin(), ms.cend());
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // A fixed seed makes every run generate the same rows and entry, so figures from separate runs
    // are comparable.
    QRandomGenerator random(7);

    QList<JournalListEntry> rows;
    const QStringList notebooks{"My Notebook", "Prayers", "Psalms", "Work", "Family"};
    // 5,000 rows: the category cycles through 4 values and the notebook through 5, with a
    // 40-character title and a 600-character body.
    for (int i = 0; i < 5000; ++i)
        rows.append({QString::number(i), sentence(random, 40), sentence(random, 600),
                     QStringList{"Reflection", "Prayer", "Gratitude", "Study"}[i % 4],
                     notebooks[i % notebooks.size()], "2026-12-16T08:00:00+00:00"});

    JournalSearchIndex index;
    const Figures load = time(5, [&] { index.reset(rows); });
    qsizetype shown = 0;
    // Nine queries, each a growing prefix plus "zzz". Each round runs all nine, so the
    // per-keystroke figure divides the round's time by typing.size().
    const QStringList typing{"s", "st", "sti", "stil", "still", "still w", "still wa", "still wat", "zzz"};
    const Figures keystroke = time(200, [&] {
        for (const QString &query : typing)
            shown += index.visible(query, std::nullopt).size();
    });
    const Figures notebook = time(200, [&] { shown += index.visible("grace", QString("Psalms")).size(); });

    JournalTextStyle base;
    base.color = QColor::fromRgba(0xFF2A1A1A);
    const QString entry = sentence(random, 10000);
    qsizetype runs = 0;
    const Figures format = time(200, [&] { runs += formatJournalText(entry, base).children.size(); });
    const Figures rich =
        time(200, [&] { runs += journalRichText(formatJournalText(entry, base), base).size(); });
    // The 12-character pattern is repeated 10000 / 12 = 833 times, giving 9,996 characters of
    // openers with no closers.
    const QString unclosed = QString("**[red]__==*").repeated(10000 / 12);
    const Figures worst = time(50, [&] { runs += formatJournalText(unclosed, base).children.size(); });

    out << "journal search, 5,000 entries: one keystroke "
        << QString::number(keystroke.mean / typing.size(), 'f', 3) << " ms mean ("
        << QString::number(keystroke.worst / typing.size(), 'f', 3)
        << " ms worst round), with a notebook selected " << QString::number(notebook.mean, 'f', 3)
        << " ms; preparing the index on load " << QString::number(load.mean, 'f', 2) << " ms\n";
    out << "journal format, 10,000 characters: runs " << QString::number(format.mean, 'f', 3) << " ms mean ("
        << QString::number(format.worst, 'f', 3) << " ms worst), runs + rich text "
        << QString::number(rich.mean, 'f', 3) << " ms; 10,000 characters of unclosed markers "
        << QString::number(worst.mean, 'f', 3) << " ms\n";
    out << "(checksum " << shown + runs << ")\n";
    return 0;
}
