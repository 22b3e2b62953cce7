#pragma once
// Bible references as people type them ("Psalm 23", "1 Cor 13:4-7", "John 3:16,18") parsed into books,
// chapters and verse ranges. Pure logic: no SWORD, so it can be used and checked anywhere.

#include <QList>
#include <QString>
#include <optional>

namespace veloria::server {

struct BibleBook
{
    const char *osisId; // SWORD's book key, e.g. "1Cor"
    const char *bookId; // the look-up answer's book_id, e.g. "1CO"
    const char *name;   // the look-up answer's book_name, e.g. "1 Corinthians"
    int chapters;       // chapter count, used to read "Jude 3" as a verse of a one-chapter book
};

// The 66 books in canonical order.
const QList<BibleBook> &bibleBooks();

// The book a typed name means ("Psalm", "psalms", "Ps", "1 Cor", "I Corinthians", "1CO"), or nothing.
const BibleBook *findBibleBook(const QString &typedName);

// One contiguous stretch: from (chapter, verse) to (toChapter, toVerse). A verse of 0 means "from the
// start of the chapter" and a toVerse of 0 "to the end of the chapter".
struct VerseSpan
{
    int chapter = 0, verse = 0;
    int toChapter = 0, toVerse = 0;
};

struct BibleReference
{
    const BibleBook *book = nullptr;
    QList<VerseSpan> spans;
};

// Parses a decoded reference. Nothing when it is not of the form book + chapter[:verses].
std::optional<BibleReference> parseBibleReference(const QString &text);

} // namespace veloria::server
