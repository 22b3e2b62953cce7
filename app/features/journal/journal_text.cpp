/*
 * Turns journal markup into styled runs and those runs into HTML. ClosingIndex scans the text
 * once, right to left, and records for every position where the next closing marker of each kind
 * starts. matchAt uses those tables to decide, in constant time, whether a styled run opens at a
 * given position. formatJournalText walks the text left to right, emitting one plain run between
 * matches and one styled run per match, then jumping past the match. journalRichText escapes each
 * run and wraps only the runs whose style differs from the base in a span with inline CSS.
 */
#include "journal_text.h"

#include <array>
#include <optional>
#include <vector>

namespace veloria {

namespace {

// The names an opening colour tag may carry, tried in this order by matchAt; the comparison is
// exact and case-sensitive.
constexpr std::array<QLatin1StringView, 7> colourNames{
    QLatin1StringView("red"),    QLatin1StringView("orange"), QLatin1StringView("yellow"),
    QLatin1StringView("green"),  QLatin1StringView("blue"),   QLatin1StringView("purple"),
    QLatin1StringView("black")};

// The display colour of a colour name; yellow text is amber so it stays readable on light cards.
QColor journalColour(QStringView name)
{
    static const std::array<std::pair<QLatin1StringView, QRgb>, 6> colours{{
        {QLatin1StringView("red"), 0xFFF44336},
        {QLatin1StringView("orange"), 0xFFFF9800},
        {QLatin1StringView("yellow"), 0xFFFFA000},
        {QLatin1StringView("green"), 0xFF4CAF50},
        {QLatin1StringView("blue"), 0xFF2196F3},
        {QLatin1StringView("purple"), 0xFF9C27B0},
    }};
    // Exact, case-sensitive lookup over the six entries.
    for (const auto &[known, rgba] : colours)
        if (name == known)
            return QColor::fromRgba(rgba);
    // Any other name gets this value, including "black", which colourNames accepts as a tag but
    // this table does not list.
    return QColor::fromRgba(0xFF2A1A1A);
}

enum class Kind
{
    Bold,
    Italic,
    Underline,
    Highlight,
    Colour
};

// For each position, the first position at or after it where a closing marker starts (n when none). Built
// once, so every match is found in constant time and a text full of unclosed markers stays linear.
struct ClosingIndex
{
    // Each vector has n + 1 entries, and the entry at n holds n. Lookups at i + 1, i + 2 or
    // nameEnd + 1 therefore stay in range and report "none".
    std::vector<qsizetype> star, doubleStar, doubleUnderscore, doubleEquals, colourClose;

    explicit ClosingIndex(QStringView text)
    {
        const qsizetype n = text.size();
        for (auto *list : {&star, &doubleStar, &doubleUnderscore, &doubleEquals, &colourClose})
            list->assign(size_t(n) + 1, n);
        // Building from the end lets each entry copy its right-hand neighbour unless a marker
        // starts at i. For "a**b" (n = 4), doubleStar becomes 1, 1, 4, 4, 4.
        for (qsizetype i = n - 1; i >= 0; --i) {
            const QChar c = text[i];
            // In "***", the pairs start at both 0 and 1, so a closing "**" can overlap the star
            // just before it.
            const bool pair = i + 1 < n && text[i + 1] == c;
            const size_t at = size_t(i);
            star[at] = c == u'*' ? i : star[at + 1];
            doubleStar[at] = c == u'*' && pair ? i : doubleStar[at + 1];
            doubleUnderscore[at] = c == u'_' && pair ? i : doubleUnderscore[at + 1];
            doubleEquals[at] = c == u'=' && pair ? i : doubleEquals[at + 1];
            // closesColour accepts any lowercase name, so any closing tag ends a colour run,
            // whatever name it carries.
            colourClose[at] = closesColour(text, i) ? i : colourClose[at + 1];
        }
    }

    // "[/" then one or more of a-z then "]" starts at i.
    static bool closesColour(QStringView text, qsizetype i)
    {
        // Fewer than four characters from i cannot hold "[/x]".
        if (i + 3 >= text.size() || text[i] != u'[' || text[i + 1] != u'/')
            return false;
        qsizetype k = i + 2;
        while (k < text.size() && text[k] >= u'a' && text[k] <= u'z')
            ++k;
        // k > i + 2 demands at least one letter, so "[/]" does not close.
        return k > i + 2 && k < text.size() && text[k] == u']';
    }

    // Called only at positions closesColour accepted, so the ']' exists and the loop stops there.
    // Returns the index just past it.
    static qsizetype closeTagEnd(QStringView text, qsizetype i)
    {
        qsizetype k = i + 2;
        while (text[k] != u']')
            ++k;
        return k + 1;
    }
};

struct Match
{
    Kind kind;
    qsizetype start, end;           // the whole match
    qsizetype innerStart, innerEnd; // the marked words
    // A view into the parsed text; empty for all kinds except Colour.
    QStringView colour;
};

// The match starting exactly at i, alternatives in their fixed order.
std::optional<Match> matchAt(QStringView text, const ClosingIndex &index, qsizetype i)
{
    const qsizetype n = text.size();
    const QChar c = text[i];
    // The marker character must be doubled at i, and the first closing pair must start at or after
    // i + 2. For "__a__", the closing pair is at 3, giving end 5 and inner text "a". For "____",
    // inner is empty.
    const auto paired = [&](const std::vector<qsizetype> &closing, Kind kind) -> std::optional<Match> {
        if (i + 1 < n && text[i + 1] == c) {
            const qsizetype close = closing[size_t(i + 2)];
            if (close < n)
                return Match{kind, i, close + 2, i + 2, close, {}};
        }
        return std::nullopt;
    };
    if (c == u'*') {
        if (auto bold = paired(index.doubleStar, Kind::Bold))
            return bold;
        // The first single star after i. For "*a*", close is 2, giving italic with inner text "a"
        // and end 3.
        const qsizetype close = index.star[size_t(i + 1)];
        // A match is classified by its first characters, so an unclosed "**" that the italic rule takes
        // whole counts as an empty bold run.
        if (close < n)
            return Match{close == i + 1 ? Kind::Bold : Kind::Italic, i, close + 1, i + 1, close, {}};
        return std::nullopt;
    }
    if (c == u'_')
        return paired(index.doubleUnderscore, Kind::Underline);
    if (c == u'=')
        return paired(index.doubleEquals, Kind::Highlight);
    if (c == u'[') {
        for (QLatin1StringView name : colourNames) {
            const qsizetype nameEnd = i + 1 + name.size();
            // nameEnd < n keeps both the slice and text[nameEnd] inside the text.
            if (nameEnd < n && text.sliced(i + 1, name.size()) == name && text[nameEnd] == u']') {
                const qsizetype close = index.colourClose[size_t(nameEnd + 1)];
                // A known opening tag with no closing tag after it gives no match at i.
                if (close >= n)
                    return std::nullopt;
                // The match ends past the closing tag's ']'; the inner text stops where the
                // closing tag starts.
                return Match{Kind::Colour, i, ClosingIndex::closeTagEnd(text, close), nameEnd + 1, close,
                             text.sliced(i + 1, name.size())};
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Any value outside the four cases, such as an out-of-range number cast from QML, yields an empty
// string.
QString journalFormatActionName(JournalFormatAction action)
{
    switch (action) {
    case JournalFormatAction::bold:
        return QStringLiteral("JournalFormatAction.bold");
    case JournalFormatAction::italic:
        return QStringLiteral("JournalFormatAction.italic");
    case JournalFormatAction::underline:
        return QStringLiteral("JournalFormatAction.underline");
    case JournalFormatAction::highlight:
        return QStringLiteral("JournalFormatAction.highlight");
    }
    return {};
}

// Like journalFormatActionName, this returns an empty marker for any value outside the four.
QString journalMarker(JournalFormatAction action)
{
    switch (action) {
    case JournalFormatAction::bold:
        return QStringLiteral("**");
    case JournalFormatAction::italic:
        return QStringLiteral("*");
    case JournalFormatAction::underline:
        return QStringLiteral("__");
    case JournalFormatAction::highlight:
        return QStringLiteral("==");
    }
    return {};
}

QString JournalTextSpan::plainText() const
{
    QString text;
    for (const JournalTextRun &run : children)
        text += run.text;
    return text;
}

JournalTextSpan formatJournalText(const QString &text, const JournalTextStyle &baseStyle)
{
    JournalTextSpan span;
    const QStringView view(text);
    const ClosingIndex index(view);
    qsizetype plainFrom = 0;
    qsizetype i = 0;
    // Positions without a match just advance, and plainFrom stays put, so consecutive unmarked
    // characters become one run.
    while (i < view.size()) {
        const std::optional<Match> match = matchAt(view, index, i);
        if (!match) {
            ++i;
            continue;
        }
        // When a match starts right where the previous one ended, no empty plain run is added.
        if (match->start > plainFrom)
            span.children.append({text.sliced(plainFrom, match->start - plainFrom), baseStyle});
        // Every style starts from the base, so styles never combine. For "**a *b***", the bold run
        // is "a *b" plus a later "*" as plain text.
        JournalTextStyle style = baseStyle;
        switch (match->kind) {
        case Kind::Bold:
            style.weight = 800;
            break;
        case Kind::Italic:
            style.italic = true;
            break;
        case Kind::Underline:
            style.underline = true;
            style.decorationThickness = 1.5;
            break;
        case Kind::Highlight:
            // Highlight fixes both the background and the text colour, whatever the base colour
            // is.
            style.background = QColor::fromRgba(0xFFFFE8A3);
            style.color = QColor::fromRgba(0xFF2A1A1A);
            break;
        case Kind::Colour:
            style.color = journalColour(match->colour);
            style.weight = 600;
            break;
        }
        span.children.append({text.sliced(match->innerStart, match->innerEnd - match->innerStart), style});
        // Scanning resumes after the match, so markers inside it are never matched and show
        // literally.
        i = plainFrom = match->end;
    }
    if (plainFrom < view.size())
        span.children.append({text.sliced(plainFrom), baseStyle});
    return span;
}

QString journalRichText(const JournalTextSpan &span, const JournalTextStyle &baseStyle)
{
    QString html;
    // A capacity hint only: twice the displayed length plus 32. It builds plainText once to get
    // that length.
    html.reserve(span.plainText().size() * 2 + 32);
    for (const JournalTextRun &run : span.children) {
        QString escaped = run.text.toHtmlEscaped();
        // Escaping first keeps the inserted <br> tags from being escaped themselves.
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // Base-style runs go out bare, so the Text item's own font applies to them.
        if (run.style == baseStyle) {
            html += escaped;
            continue;
        }
        QString css;
        // Weight and colour are written only when they differ from the base. Italic and underline
        // are written only when on, and background whenever it is valid.
        if (run.style.weight != baseStyle.weight)
            css += QStringLiteral("font-weight:%1;").arg(run.style.weight);
        if (run.style.italic)
            css += QStringLiteral("font-style:italic;");
        if (run.style.underline)
            css += QStringLiteral("text-decoration:underline;");
        if (run.style.color != baseStyle.color)
            css += QStringLiteral("color:%1;").arg(run.style.color.name());
        if (run.style.background.isValid())
            css += QStringLiteral("background-color:%1;").arg(run.style.background.name());
        html += QStringLiteral("<span style=\"") + css + QStringLiteral("\">") + escaped + QStringLiteral("</span>");
    }
    return html;
}

} // namespace veloria
