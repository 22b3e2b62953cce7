#pragma once
// Length limits on what users type count characters as a reader sees them (grapheme clusters): a cut never
// splits an emoji, a surrogate pair or a letter from its accent.

#include <QString>

namespace veloria {

int characterCount(const QString &text);
// The first `limit` characters of text (all of it when shorter).
QString cutToCharacters(const QString &text, int limit);

} // namespace veloria
