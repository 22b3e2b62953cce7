/*
 * QML helpers that run journal markup through formatJournalText and journalRichText, and name the
 * format actions.
 */
#include "journal_text_view.h"

#include "journal_text.h"

namespace veloria {

// Only the colour is set here; every other style field keeps its default.
QString JournalTextView::richText(const QString &text, const QColor &baseColor) const
{
    JournalTextStyle base;
    base.color = baseColor;
    return journalRichText(formatJournalText(text, base), base);
}

QString JournalTextView::formatActionName(int action) const
{
    return journalFormatActionName(JournalFormatAction(action));
}

} // namespace veloria
