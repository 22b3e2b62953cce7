/*
 * Serves Bible look-ups for each translation from SWORD modules and keeps each book's cleaned
 * verse text in memory after its first read. forTranslation hands out one process-wide
 * BibleLibrary per translation. lookup parses the reference and fetches the book through
 * Impl::book, which reads it from SWORD under swordMutex when it is not yet cached, then builds
 * the JSON answer from the cached chapters. startLoadingAll runs loadAll on a background thread
 * that fills the same cache, and the destructor stops that thread and joins it.
 */
#include "bible_library.h"

#include "bible_reference.h"
#include "osis_text.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

namespace veloria::server {

namespace {

// A range as long as a whole book is fine; beyond this a request is cut, not served without bound.
constexpr int maxVersesPerLookup = 3000;

struct BookText
{
    QList<QStringList> chapters; // chapters[c - 1][v - 1]; an empty text where the verse has none
};

// SWORD is not thread-safe, and its managers share global state: one book of any translation is read at a
// time.
std::mutex swordMutex;

} // namespace

struct BibleLibrary::Impl
{
    BibleTranslation translation;
    std::mutex cacheMutex; // held only to look at or fill a slot, so cached books never wait for a read
    std::unique_ptr<sword::SWMgr> manager;
    sword::SWModule *module = nullptr;
    QList<std::shared_ptr<const BookText>> books; // by index in bibleBooks(), filled on first use
    std::thread warmer;
    std::atomic<bool> stopping{false};

    // Returns a book's slot, which is null until the book has been read.
    std::shared_ptr<const BookText> cached(qsizetype index)
    {
        std::lock_guard lock(cacheMutex);
        return books[index];
    }

    // which must be an element of bibleBooks(), because its index is taken by pointer difference.
    // The first check runs without swordMutex, so books already read never wait behind a read. The
    // second check under swordMutex makes two threads asking for one book read it only once.
    // swordMutex is taken before cacheMutex, never the reverse.
    std::shared_ptr<const BookText> book(const BibleBook &which)
    {
        const qsizetype index = &which - bibleBooks().constData();
        if (auto text = cached(index))
            return text;
        std::lock_guard lock(swordMutex);
        if (auto text = cached(index)) // read by another thread while this one waited
            return text;
        auto text = std::make_shared<BookText>();
        // Without a module an empty book is cached, so every look-up in it finds no verse.
        if (module)
            read(which, *text);
        std::lock_guard fill(cacheMutex);
        books[index] = text;
        return text;
    }

    void read(const BibleBook &which, BookText &text)
    {
        auto *key = dynamic_cast<sword::VerseKey *>(module->getKey());
        if (!key)
            return;
        key->setIntros(false);
        key->setAutoNormalize(false);
        key->setBookName(which.osisId);
        if (key->popError())
            return;
        const int chapterCount = key->getChapterMax();
        for (int chapter = 1; chapter <= chapterCount; ++chapter) {
            key->setChapter(chapter);
            // The key is placed on verse 1 of this chapter before that chapter's verse count is
            // read.
            key->setVerse(1);
            const int verseCount = key->getVerseMax();
            QStringList verses;
            verses.reserve(verseCount);
            for (int verse = 1; verse <= verseCount; ++verse) {
                key->setVerse(verse);
                const char *raw = module->getRawEntry();
                // A missing entry becomes an empty string, which keeps chapters[c - 1][v - 1]
                // lined up with verse numbers.
                verses.append(plainVerseText(raw ? std::string_view(raw) : std::string_view()));
            }
            text.chapters.append(verses);
        }
    }
};

const QList<BibleTranslation> &BibleLibrary::translations()
{
    static const QList<BibleTranslation> all = {
        {"kjv", "engKJV2006eb", "sword-text-kjv", "King James Version", "Public Domain"},
        {"web", "engWEB2015eb", "sword-text-web", "World English Bible", "Public Domain"},
    };
    return all;
}

BibleLibrary *BibleLibrary::forTranslation(QStringView id)
{
    // Built once on the first call and kept for the whole process, so the pointers handed out stay
    // valid.
    static const auto libraries = [] {
        std::vector<std::unique_ptr<BibleLibrary>> made;
        for (const BibleTranslation &translation : translations())
            made.push_back(std::make_unique<BibleLibrary>(translation));
        return made;
    }();
    // An empty id gives the first translation in the list; other ids match regardless of case, so
    // "WEB" finds "web".
    if (id.isEmpty())
        return libraries.front().get();
    for (const auto &library : libraries)
        if (id.compare(QLatin1String(library->translation().id), Qt::CaseInsensitive) == 0)
            return library.get();
    return nullptr;
}

BibleLibrary::BibleLibrary(const BibleTranslation &translation) : impl(std::make_unique<Impl>())
{
    impl->translation = translation;
    impl->books.resize(bibleBooks().size());
    impl->manager = std::make_unique<sword::SWMgr>();
    impl->module = impl->manager->getModule(translation.module);
}

const BibleTranslation &BibleLibrary::translation() const
{
    return impl->translation;
}

BibleLibrary::~BibleLibrary()
{
    // loadAll checks this flag between books, so the join waits at most for the book being read.
    impl->stopping = true;
    if (impl->warmer.joinable())
        impl->warmer.join();
}

void BibleLibrary::loadAll()
{
    for (const BibleBook &book : bibleBooks()) {
        if (impl->stopping)
            return;
        impl->book(book);
    }
}

void BibleLibrary::startLoadingAll()
{
    // Starts the warmer only once and only when there is a module. The thread uses this object
    // until loadAll returns, and the destructor joins it first.
    if (!impl->warmer.joinable() && impl->module)
        impl->warmer = std::thread([this] { loadAll(); });
}

bool BibleLibrary::isAvailable() const
{
    return impl->module != nullptr;
}

// Resolves each span against the cached book: ends are cut to what the text holds, and spans that
// start past it are dropped. Returns nothing when no verse with text remains.
std::optional<QJsonObject> BibleLibrary::lookup(const QString &reference)
{
    const auto parsed = parseBibleReference(reference);
    if (!parsed)
        return std::nullopt;
    const BibleBook &book = *parsed->book;
    const auto text = impl->book(book);
    const auto &chapters = text->chapters;

    QJsonArray verses;
    QString allText;
    QStringList referenceParts;
    int lastChapter = 0;
    for (const VerseSpan &span : parsed->spans) {
        const bool wholeChapters = span.verse == 0;
        if (span.chapter > chapters.size())
            continue;
        // Ends past the text are cut: with 150 chapters in the text, "148-200" serves chapters 148
        // to 150.
        const int toChapter = std::min<int>(span.toChapter, chapters.size());
        const int fromVerse = wholeChapters ? 1 : span.verse;
        if (fromVerse > chapters[span.chapter - 1].size())
            continue;
        const int lastOfTo = chapters[toChapter - 1].size();
        const int toVerse =
            (wholeChapters || span.toVerse == 0) ? lastOfTo : std::min(span.toVerse, lastOfTo);
        if (toChapter < span.chapter || (toChapter == span.chapter && toVerse < fromVerse))
            continue;

        bool any = false;
        for (int chapter = span.chapter; chapter <= toChapter; ++chapter) {
            const QStringList &inChapter = chapters[chapter - 1];
            const int first = chapter == span.chapter ? fromVerse : 1;
            const int last = chapter == toChapter ? toVerse : int(inChapter.size());
            // Once maxVersesPerLookup verses are collected, the loops still run but add nothing
            // more.
            for (int verse = first; verse <= last && verses.size() < maxVersesPerLookup; ++verse) {
                const QString &verseText = inChapter[verse - 1];
                // Verses a translation lacks are stored empty and left out here, so verse numbers
                // in the answer can skip.
                if (verseText.isEmpty())
                    continue;
                const QString line = verseText + u'\n';
                verses.append(QJsonObject{{"book_id", QString::fromLatin1(book.bookId)},
                                          {"book_name", QString::fromLatin1(book.name)},
                                          {"chapter", chapter},
                                          {"verse", verse},
                                          {"text", line}});
                allText += line;
                any = true;
            }
        }
        if (!any)
            continue;

        // The answer names what it gives: "Psalms 23", "John 3:16,18", "Psalms 150:5-6" for "Psalm 150:5-9".
        QString part;
        if (wholeChapters) {
            part = toChapter == span.chapter ? QString::number(span.chapter)
                                             : QStringLiteral("%1-%2").arg(span.chapter).arg(toChapter);
            lastChapter = 0;
        } else {
            // Trace "John 3:16,18": the first span gives "3:16" and sets lastChapter to 3. The
            // second span is in chapter 3 too, so it gives just "18", and the reference reads
            // "3:16,18". A whole-chapter span resets lastChapter, so a verse span after it names
            // its chapter.
            part = span.chapter == lastChapter ? QString::number(fromVerse)
                                               : QStringLiteral("%1:%2").arg(span.chapter).arg(fromVerse);
            if (toChapter != span.chapter)
                part += QStringLiteral("-%1:%2").arg(toChapter).arg(toVerse);
            else if (toVerse != fromVerse)
                part += QStringLiteral("-%1").arg(toVerse);
            lastChapter = toChapter;
        }
        referenceParts.append(part);
    }
    if (verses.isEmpty())
        return std::nullopt;

    return QJsonObject{
        {"reference", QString::fromLatin1(book.name) + u' ' + referenceParts.join(u',')},
        {"verses", verses},
        {"text", allText},
        {"translation_id", QString::fromLatin1(impl->translation.id)},
        {"translation_name", QString::fromLatin1(impl->translation.name)},
        {"translation_note", QString::fromLatin1(impl->translation.note)},
    };
}

} // namespace veloria::server
