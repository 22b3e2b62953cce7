/*
 * Counts and cuts text at the grapheme boundaries QTextBoundaryFinder reports, so "e" plus a
 * combining accent counts as 1 although it is 2 QChars.
 */
#include "core/text_limit.h"

#include <QTextBoundaryFinder>

namespace veloria {

int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString cutToCharacters(const QString &text, int limit)
{
    if (limit <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer than limit characters: return all of it.
        if (next == -1)
            return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

} // namespace veloria
