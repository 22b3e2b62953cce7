// The journal markup: how marked text becomes styled runs, and that no input breaks it.
#include "journal_text.h"
#include "journal_text_reference.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace veloria;

namespace {

// base is the style every unmarked run keeps. A marked run copies it and changes only the few
// fields that styles() checks.
const JournalTextStyle base = [] {
    JournalTextStyle style;
    style.family = QStringLiteral("PlusJakarta");
    style.pixelSize = 15;
    style.color = QColor::fromRgba(0xFF2A1A1A);
    style.lineHeight = 1.6;
    return style;
}();

// A run as "text|kind" where kind names the change from the base style: plain, bold, italic, underline,
// highlight or the colour's #rrggbb.
QString describe(const JournalTextRun &run)
{
    // The fields are checked in a fixed order, so a run with more than one change reports only the
    // first. Colour runs are recognised by weight 600 and named by QColor::name, which is
    // lower-case #rrggbb.
    const JournalTextStyle &s = run.style;
    QString kind = QStringLiteral("plain");
    if (s.weight == 800)
        kind = QStringLiteral("bold");
    else if (s.italic)
        kind = QStringLiteral("italic");
    else if (s.underline)
        kind = QStringLiteral("underline");
    else if (s.background.isValid())
        kind = QStringLiteral("highlight");
    else if (s.weight == 600)
        kind = s.color.name();
    return run.text + QLatin1Char('|') + kind;
}

// A span becomes one "text|kind" string per run, so whole spans can be compared with QCOMPARE.
QStringList describe(const JournalTextSpan &span)
{
    QStringList runs;
    for (const JournalTextRun &run : span.children)
        runs.append(describe(run));
    return runs;
}

// The expected plain text comes from the regular-expression version, with its markers already
// dropped.
QString markersRemoved(const QString &text)
{
    return test::viaRegularExpression(text, base).plainText();
}

} // namespace

class JournalTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Colour tags must be one of seven lower-case names. The closing tag may be any lower-case
    // name, but it needs at least one letter. Matching is lazy and never nested. A lone "**"
    // matches the single-star rule with nothing between, and since the match begins with two stars
    // it counts as an empty bold run. "***x***" ends at the first "**", leaving "*x" bold and one
    // plain "*". Markup inside a colour run is not scanned again.
    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("bold after plain") << "Hello **world**" << QStringList{"Hello |plain", "world|bold"};
        QTest::newRow("italic inside a word") << "a*b*c" << QStringList{"a|plain", "b|italic", "c|plain"};
        QTest::newRow("underline and highlight")
            << "__under__ and ==mark==" << QStringList{"under|underline", " and |plain", "mark|highlight"};
        QTest::newRow("green") << "[green]Peace[/green]" << QStringList{"Peace|#4caf50"};
        QTest::newRow("colour names are lower case")
            << "[Green]Peace[/Green]" << QStringList{"[Green]Peace[/Green]|plain"};
        QTest::newRow("only the seven colour names") << "[pink]x[/pink]" << QStringList{"[pink]x[/pink]|plain"};
        QTest::newRow("closing name is not compared") << "[red]x[/blue]" << QStringList{"x|#f44336"};
        QTest::newRow("any lower-case closing name") << "[red]x[/done]" << QStringList{"x|#f44336"};
        QTest::newRow("closing tag needs a letter") << "[red]x[/]" << QStringList{"[red]x[/]|plain"};
        QTest::newRow("yellow text is amber") << "[yellow]sun[/yellow]" << QStringList{"sun|#ffa000"};
        QTest::newRow("black") << "[black]ink[/black]" << QStringList{"ink|#2a1a1a"};
        QTest::newRow("every colour")
            << "[orange]o[/orange][blue]b[/blue][purple]p[/purple]"
            << QStringList{"o|#ff9800", "b|#2196f3", "p|#9c27b0"};
        QTest::newRow("empty colour run") << "a[red][/red]b" << QStringList{"a|plain", "|#f44336", "b|plain"};
        QTest::newRow("bold across a line break")
            << "**first line\nsecond line**" << QStringList{"first line\nsecond line|bold"};
        QTest::newRow("two bold runs") << "**a** **b**" << QStringList{"a|bold", " |plain", "b|bold"};
        QTest::newRow("lone double star shows nothing") << "**" << QStringList{"|bold"};
        QTest::newRow("unpaired double star joins the text")
            << "a ** b" << QStringList{"a |plain", "|bold", " b|plain"};
        QTest::newRow("lone star stays") << "*" << QStringList{"*|plain"};
        QTest::newRow("lone underscores stay") << "snake__case" << QStringList{"snake__case|plain"};
        QTest::newRow("lone equals stay") << "a == b" << QStringList{"a == b|plain"};
        QTest::newRow("no nesting: first closing marker ends the run")
            << "**bold and *italic***" << QStringList{"bold and *italic|bold", "*|plain"};
        QTest::newRow("triple stars") << "***x***" << QStringList{"*x|bold", "*|plain"};
        QTest::newRow("four stars") << "****" << QStringList{"|bold"};
        QTest::newRow("empty highlight") << "====" << QStringList{"|highlight"};
        QTest::newRow("shortest run") << "==a== b ==c==" << QStringList{"a|highlight", " b |plain", "c|highlight"};
        QTest::newRow("markup inside a colour shows literally")
            << "[red]**x**[/red]" << QStringList{"**x**|#f44336"};
        QTest::newRow("plain only") << "Amen" << QStringList{"Amen|plain"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    // Every row is checked against both its written runs and the regular-expression reference.
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        const JournalTextSpan span = formatJournalText(text, base);
        QCOMPARE(describe(span), runs);
        QCOMPARE(describe(span), describe(test::viaRegularExpression(text, base)));
    }

    // Bold uses weight 800, underline a thickness of 1.5, and highlight a background plus a fixed
    // dark text colour, even on a light base colour. Colour runs use weight 600. Clearing italic
    // on an italic run gives back base exactly, which shows that no other field changes.
    void styles()
    {
        const auto only = [](const QString &text) { return formatJournalText(text, base).children.first().style; };
        QCOMPARE(only("**b**").weight, 800);
        QCOMPARE(only("__u__").decorationThickness, 1.5);
        QCOMPARE(only("==h==").background, QColor::fromRgba(0xFFFFE8A3));
        // Highlighted text is dark on any theme's base colour.
        JournalTextStyle dark = base;
        dark.color = QColor::fromRgba(0xFFEDE6E2);
        QCOMPARE(formatJournalText("==h==", dark).children.first().style.color, QColor::fromRgba(0xFF2A1A1A));
        QCOMPARE(only("[green]g[/green]").weight, 600);
        // Everything else about a marked run is the base style.
        JournalTextStyle italic = only("*i*");
        italic.italic = false;
        QCOMPARE(italic, base);
    }

    // Each action maps to exactly one qualified name and one marker string.
    void actionNamesAndMarkers()
    {
        const QList<std::tuple<JournalFormatAction, QString, QString>> table{
            {JournalFormatAction::bold, "JournalFormatAction.bold", "**"},
            {JournalFormatAction::italic, "JournalFormatAction.italic", "*"},
            {JournalFormatAction::underline, "JournalFormatAction.underline", "__"},
            {JournalFormatAction::highlight, "JournalFormatAction.highlight", "=="}};
        for (const auto &[action, name, marker] : table) {
            QCOMPARE(journalFormatActionName(action), name);
            QCOMPARE(journalMarker(action), marker);
        }
    }

    // '<', '>' and '&' in the text are escaped, bold becomes a span with font-weight 800, and a
    // newline becomes <br>. Only the start is compared, so any wrapper after it is not checked.
    void richTextEscapesTheText()
    {
        const QString html = journalRichText(formatJournalText("<b>&**x**\nnext", base), base);
        QVERIFY(html.startsWith("&lt;b&gt;&amp;<span style=\"font-weight:800;\">x</span><br>next"));
    }

    // Random texts made mostly of marker characters: the scanner agrees with the regular expression on
    // every one, never fails, and its runs spell the text without its markers.
    void randomTextsMatchTheRules()
    {
        // The pieces are mostly marker fragments, with a few letters, a space, a newline, an
        // accented letter and an emoji, so UTF-16 pairs go through the scanner too.
        const QStringList pieces{"*", "**", "_", "__", "=", "==", "[", "]", "[/", "[red]", "[/red]", "[yellow]",
                                 "[/x]", "[black]", "[Red]", "red", "a", " ", "\n", "é", "😀", "[/blue]"};
        // A fixed seed makes every run draw the same texts, so a failure can be repeated.
        QRandomGenerator random(20261216);
        // A positive JOURNAL_TEXT_RANDOM_RUNS sets the number of texts; otherwise 100000 are
        // tried.
        const int count = qEnvironmentVariableIntValue("JOURNAL_TEXT_RANDOM_RUNS") > 0
                              ? qEnvironmentVariableIntValue("JOURNAL_TEXT_RANDOM_RUNS")
                              : 100000;
        for (int i = 0; i < count; ++i) {
            QString text;
            // Each text has from 0 to 23 pieces, so the empty text is among those tried.
            const int length = int(random.bounded(24));
            for (int j = 0; j < length; ++j)
                text += pieces[int(random.bounded(pieces.size()))];
            const JournalTextSpan span = formatJournalText(text, base);
            // QFAIL reports the exact text on which the scanner and the regular expression
            // disagree.
            if (describe(span) != describe(test::viaRegularExpression(text, base)))
                QFAIL(qPrintable("differs from the rules for: " + text));
            // The scanner's plain text must equal the input with its markers taken out.
            QCOMPARE(span.plainText(), markersRemoved(text));
        }
    }
};

// Because Q_OBJECT is declared in this .cpp, its moc output is included at the end.
QTEST_GUILESS_MAIN(JournalTextTest)
#include "journal_text_test.moc"
