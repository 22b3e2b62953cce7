#pragma once
// Journal text keeps its formatting as inline markers: **bold**, *italic*, __underline__, ==highlight== and
// [red]colour[/red]. formatJournalText turns such a text into styled runs; journalRichText writes the runs
// as the rich text a QML Text draws.

#include <QColor>
#include <QList>
#include <QString>

namespace veloria {

// The marker styles the toolbar offers; QML passes them by number in this order.
enum class JournalFormatAction { bold, italic, underline, highlight };

// "JournalFormatAction.bold" and so on.
QString journalFormatActionName(JournalFormatAction action);
// The marker written before and after the words: "**", "*", "__" or "==".
QString journalMarker(JournalFormatAction action);

struct JournalTextStyle
{
    QString family;
    qreal pixelSize = 14;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    qreal decorationThickness = 0; // 0: the font's own
    QColor color;
    QColor background; // invalid: none
    qreal lineHeight = 1.0;

    friend bool operator==(const JournalTextStyle &, const JournalTextStyle &) = default;
};

struct JournalTextRun
{
    QString text;
    JournalTextStyle style;
};

// A span without a style of its own; its children are the runs in order.
struct JournalTextSpan
{
    QList<JournalTextRun> children;

    // The text as displayed: every run's text, markers gone.
    QString plainText() const;
};

// Never fails. Matches are non-overlapping and the shortest possible, tried at each position in the order
// bold, italic, underline, highlight, colour; markers inside a match show literally.
JournalTextSpan formatJournalText(const QString &text, const JournalTextStyle &baseStyle);

// The runs as HTML for a Text with textFormat RichText (the base style comes from the Text's own font).
QString journalRichText(const JournalTextSpan &span, const JournalTextStyle &baseStyle);

} // namespace veloria
