#pragma once
// Turns one verse's OSIS entry into the clean text the look-up answers with.

#include <QString>
#include <string_view>

namespace veloria::server {

// Words and punctuation only: no footnotes, headings, speaker labels, tags (Strong's numbers and morphology
// live in attributes) or paragraph signs. Poetry lines and list items
// are separated by "\n"; runs of white space become one space. Empty when the verse has no text.
// SWORD's own plain filter drops a footnote without the space it stood for ("only bornSon"); here a
// footnote between two words separates them.
QString plainVerseText(std::string_view osis);

} // namespace veloria::server
