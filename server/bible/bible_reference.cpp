/*
 * Turns typed references into a book plus chapter and verse spans. bookTable lists the books in
 * canonical order with extra spellings, and bibleBooks and bookIndex are built from it once. The
 * index maps the lookupKey form of each name, SWORD key and book code, and each alias, to its
 * book. parseBibleReference splits the text into a book part and a number part with one regular
 * expression, resolves the book through findBibleBook and hands the numbers to parseNumbers, which
 * reads them with NumberReader. Any part that does not fit gives no reference.
 */
#include "bible_reference.h"

#include <QHash>
#include <QRegularExpression>

namespace veloria::server {

namespace {

// An entry's position in bookTable is the book's index in bibleBooks().
struct BookEntry
{
    BibleBook book;
    const char *aliases; // extra spellings, already in lookup form (see lookupKey), space-separated
};

// book_id values follow the usual three-character book codes; names are those the look-up answers with.
const BookEntry bookTable[] = {
    {{"Gen", "GEN", "Genesis", 50}, "ge gn"},
    {{"Exod", "EXO", "Exodus", 40}, "ex exo exod"},
    {{"Lev", "LEV", "Leviticus", 27}, "le lv"},
    {{"Num", "NUM", "Numbers", 36}, "nu nm nb"},
    {{"Deut", "DEU", "Deuteronomy", 34}, "de dt deu"},
    {{"Josh", "JOS", "Joshua", 24}, "jos jsh"},
    {{"Judg", "JDG", "Judges", 21}, "jdg jg jdgs"},
    {{"Ruth", "RUT", "Ruth", 4}, "ru rut rth"},
    {{"1Sam", "1SA", "1 Samuel", 31}, "1sa 1sm 1s"},
    {{"2Sam", "2SA", "2 Samuel", 24}, "2sa 2sm 2s"},
    {{"1Kgs", "1KI", "1 Kings", 22}, "1ki 1kg 1kgs 1kin"},
    {{"2Kgs", "2KI", "2 Kings", 25}, "2ki 2kg 2kgs 2kin"},
    {{"1Chr", "1CH", "1 Chronicles", 29}, "1ch 1chr 1chron"},
    {{"2Chr", "2CH", "2 Chronicles", 36}, "2ch 2chr 2chron"},
    {{"Ezra", "EZR", "Ezra", 10}, "ezr"},
    {{"Neh", "NEH", "Nehemiah", 13}, "ne"},
    {{"Esth", "EST", "Esther", 10}, "es est esth"},
    {{"Job", "JOB", "Job", 42}, "jb"},
    {{"Ps", "PSA", "Psalms", 150}, "psalm ps psa pss psm pslm"},
    {{"Prov", "PRO", "Proverbs", 31}, "proverb pr pro prv prov"},
    {{"Eccl", "ECC", "Ecclesiastes", 12}, "ec ecc eccl eccles qoheleth"},
    {{"Song", "SNG", "Song of Solomon", 8}, "song songofsongs songs so sos sng canticles"},
    {{"Isa", "ISA", "Isaiah", 66}, "is isa"},
    {{"Jer", "JER", "Jeremiah", 52}, "je jr"},
    {{"Lam", "LAM", "Lamentations", 5}, "la"},
    {{"Ezek", "EZK", "Ezekiel", 48}, "eze ezk ezek"},
    {{"Dan", "DAN", "Daniel", 12}, "da dn"},
    {{"Hos", "HOS", "Hosea", 14}, "ho"},
    {{"Joel", "JOL", "Joel", 3}, "jl joe jol"},
    {{"Amos", "AMO", "Amos", 9}, "am amo"},
    {{"Obad", "OBA", "Obadiah", 1}, "ob oba obd obad"},
    {{"Jonah", "JON", "Jonah", 4}, "jnh jon"},
    {{"Mic", "MIC", "Micah", 7}, "mi mc"},
    {{"Nah", "NAM", "Nahum", 3}, "na nam"},
    {{"Hab", "HAB", "Habakkuk", 3}, "hb"},
    {{"Zeph", "ZEP", "Zephaniah", 3}, "zep zp zeph"},
    {{"Hag", "HAG", "Haggai", 2}, "hg"},
    {{"Zech", "ZEC", "Zechariah", 14}, "zec zc zech"},
    {{"Mal", "MAL", "Malachi", 4}, "ml"},
    {{"Matt", "MAT", "Matthew", 28}, "mt mat matt"},
    {{"Mark", "MRK", "Mark", 16}, "mk mr mrk mar"},
    {{"Luke", "LUK", "Luke", 24}, "lk lu luk"},
    {{"John", "JHN", "John", 21}, "jn jhn joh"},
    {{"Acts", "ACT", "Acts", 28}, "ac act"},
    {{"Rom", "ROM", "Romans", 16}, "ro rm"},
    {{"1Cor", "1CO", "1 Corinthians", 16}, "1co 1cor"},
    {{"2Cor", "2CO", "2 Corinthians", 13}, "2co 2cor"},
    {{"Gal", "GAL", "Galatians", 6}, "ga"},
    {{"Eph", "EPH", "Ephesians", 6}, "ephes"},
    {{"Phil", "PHP", "Philippians", 4}, "php phil pp"},
    {{"Col", "COL", "Colossians", 4}, "co"},
    {{"1Thess", "1TH", "1 Thessalonians", 5}, "1th 1thes 1thess"},
    {{"2Thess", "2TH", "2 Thessalonians", 3}, "2th 2thes 2thess"},
    {{"1Tim", "1TI", "1 Timothy", 6}, "1ti 1tim 1tm"},
    {{"2Tim", "2TI", "2 Timothy", 4}, "2ti 2tim 2tm"},
    {{"Titus", "TIT", "Titus", 3}, "ti tit"},
    {{"Phlm", "PHM", "Philemon", 1}, "phm phlm philem"},
    {{"Heb", "HEB", "Hebrews", 13}, "he"},
    {{"Jas", "JAS", "James", 5}, "jas jm"},
    {{"1Pet", "1PE", "1 Peter", 5}, "1pe 1pet 1pt 1p"},
    {{"2Pet", "2PE", "2 Peter", 3}, "2pe 2pet 2pt 2p"},
    {{"1John", "1JN", "1 John", 5}, "1jn 1jhn 1jo 1joh"},
    {{"2John", "2JN", "2 John", 1}, "2jn 2jhn 2jo 2joh"},
    {{"3John", "3JN", "3 John", 1}, "3jn 3jhn 3jo 3joh"},
    {{"Jude", "JUD", "Jude", 1}, "jud jd"},
    {{"Rev", "REV", "Revelation", 22}, "re rv revelations revelationofjohn apocalypse"},
};

// Lower case, dots as spaces, ordinal prefixes ("I", "II", "First", "2nd") as digits, no spaces.
QString lookupKey(QString name)
{
    // Trace "1 Cor.": lower case with dots as spaces gives "1 cor ", simplified "1 cor"; no
    // ordinal prefix matches, so the result is "1cor". "I Corinthians" becomes "i corinthians",
    // then "1corinthians".
    name = name.toLower().replace(u'.', u' ').simplified();
    static const QList<std::pair<QString, QString>> ordinals = {
        {"iii ", "3"},   {"ii ", "2"},  {"i ", "1"},   {"third ", "3"}, {"second ", "2"},
        {"first ", "1"}, {"3rd ", "3"}, {"2nd ", "2"}, {"1st ", "1"},
    };
    // Only one prefix is replaced, and only at the start. Each prefix needs its trailing space, so
    // "isaiah", or "iii" typed alone, is left as typed.
    for (const auto &[prefix, digit] : ordinals) {
        if (name.startsWith(prefix)) {
            name = digit + name.mid(prefix.size());
            break;
        }
    }
    name.remove(u' ');
    return name;
}

const QHash<QString, const BibleBook *> &bookIndex()
{
    // Names, SWORD keys and codes go through the same form as typed names, so "1 Corinthians",
    // "1Cor" and "1CO" all reach one book; aliases are inserted as written. When two books share a
    // key, the later insert replaces the earlier one.
    static const QHash<QString, const BibleBook *> index = [] {
        QHash<QString, const BibleBook *> map;
        const QList<BibleBook> &books = bibleBooks();
        for (qsizetype i = 0; i < books.size(); ++i) {
            const BibleBook *book = &books[i];
            // bookTable[i] matches books[i] because bibleBooks() is built from bookTable in order.
            const BookEntry &entry = bookTable[i];
            map.insert(lookupKey(QString::fromLatin1(book->name)), book);
            map.insert(lookupKey(QString::fromLatin1(book->osisId)), book);
            map.insert(lookupKey(QString::fromLatin1(book->bookId)), book);
            for (const QString &alias : QString::fromLatin1(entry.aliases).split(u' ', Qt::SkipEmptyParts))
                map.insert(alias, book);
        }
        return map;
    }();
    return index;
}

// A small cursor over the numeric part ("23", "13:4-7", "3:16,18", "3:16-4:2", "1-3").
class NumberReader
{
public:
    explicit NumberReader(QStringView text) : text(text) {}

    bool atEnd() const { return pos >= text.size(); }
    // Consumes c only when it comes next; otherwise the position does not move.
    bool take(QChar c)
    {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // A verse or chapter number: 1 to 3 digits, not zero.
    std::optional<int> number()
    {
        // Up to four digits are scanned so that a fourth can be caught. "1000" and "0" give
        // nothing and "007" gives 7; on failure the cursor stays after the digits.
        qsizetype start = pos;
        while (pos < text.size() && text[pos].isDigit() && pos - start < 4)
            ++pos;
        if (pos == start || pos - start > 3)
            return std::nullopt;
        int value = text.mid(start, pos - start).toInt();
        return value > 0 ? std::optional<int>(value) : std::nullopt;
    }
    // After a number: is it followed by ':' (so it was a chapter)?
    bool peekIs(QChar c) const { return pos < text.size() && text[pos] == c; }

private:
    QStringView text;
    qsizetype pos = 0;
};

// Gives the spans of the number part, or nothing on a missing number, a stray character or text
// left over.
std::optional<QList<VerseSpan>> parseNumbers(QStringView numbers, const BibleBook &book)
{
    NumberReader reader(numbers);
    auto chapter = reader.number();
    if (!chapter)
        return std::nullopt;

    QList<VerseSpan> spans;
    if (!reader.take(u':')) {
        // "23" or "1-3": whole chapters; in a one-chapter book ("Jude 3") these are verses.
        int first = *chapter, last = first;
        if (reader.take(u'-')) {
            auto to = reader.number();
            if (!to)
                return std::nullopt;
            last = *to;
        }
        if (!reader.atEnd())
            return std::nullopt;
        // Trace: "Jude 3" in a one-chapter book gives {1, 3, 1, 3}, verse 3. "Jude 1" stays the
        // whole chapter {1, 0, 1, 0}, and "Psalm 23" gives {23, 0, 23, 0}.
        if (book.chapters == 1 && !(first == 1 && last == 1))
            spans.append({1, first, 1, last});
        else
            spans.append({first, 0, last, 0});
        return spans;
    }

    // chapter ':' item (',' item)*, item = [c ':'] v ['-' [c ':'] v]
    int current = *chapter;
    do {
        auto a = reader.number();
        if (!a)
            return std::nullopt;
        // Trace "3:16-4:2": a = 16 gives span {3, 16, 3, 16}; then '-', b = 4, ':' and 2 make it
        // end at 4:2. "13:4-7" gives {13, 4, 13, 7}.
        VerseSpan span{current, *a, current, *a};
        if (reader.take(u':')) { // "4:2" after a comma names its chapter
            auto v = reader.number();
            if (!v)
                return std::nullopt;
            // After a comma, "4:2" starts over in chapter 4, while a bare number stays in the
            // current chapter.
            span = {*a, *v, *a, *v};
        }
        if (reader.take(u'-')) {
            auto b = reader.number();
            if (!b)
                return std::nullopt;
            if (reader.take(u':')) {
                auto v = reader.number();
                if (!v)
                    return std::nullopt;
                span.toChapter = *b;
                span.toVerse = *v;
            } else {
                span.toVerse = *b;
            }
        }
        // Later items default to the chapter this one ends in, so in "3:16-4:2,5" the 5 is 4:5.
        current = span.toChapter;
        spans.append(span);
    } while (reader.take(u','));
    if (!reader.atEnd())
        return std::nullopt;
    return spans;
}

} // namespace

const QList<BibleBook> &bibleBooks()
{
    static const QList<BibleBook> books = [] {
        QList<BibleBook> list;
        // Copied out of bookTable so callers see plain BibleBook values in canonical order.
        for (const BookEntry &entry : bookTable)
            list.append(entry.book);
        return list;
    }();
    return books;
}

const BibleBook *findBibleBook(const QString &typedName)
{
    return bookIndex().value(lookupKey(typedName), nullptr);
}

std::optional<BibleReference> parseBibleReference(const QString &text)
{
    // Long enough for any sensible reference; anything longer is not one.
    if (text.size() > 120)
        return std::nullopt;
    // simplified() trims the ends and collapses runs of whitespace before the shape is matched.
    QString normal = text.simplified();
    // Dashes of every kind read as a hyphen; "3.16" as "3:16".
    for (QChar dash :
         {QChar(0x2010), QChar(0x2011), QChar(0x2012), QChar(0x2013), QChar(0x2014), QChar(0x2212)})
        normal.replace(dash, u'-');

    // Group 1 is the shortest text ending in a character that is not a digit, space or number
    // punctuation, and group 2 starts at the first digit after it. Trace "1 Cor 13:4-7": group 1
    // cannot end at the digit "1", so it runs to "1 Cor", and group 2 is "13:4-7".
    static const QRegularExpression shape(QStringLiteral(R"(^(.*?[^\d\s:.,\-])[\s.]*(\d[\d\s:.,\-]*)$)"));
    const auto match = shape.match(normal);
    if (!match.hasMatch())
        return std::nullopt;
    const BibleBook *book = findBibleBook(match.captured(1));
    if (!book)
        return std::nullopt;
    QString numbers = match.captured(2);
    // Spaces inside the numbers are dropped and dots read as colons, so "3. 16" becomes "3:16".
    numbers.remove(u' ');
    numbers.replace(u'.', u':');
    auto spans = parseNumbers(numbers, *book);
    if (!spans)
        return std::nullopt;
    return BibleReference{book, *spans};
}

} // namespace veloria::server
