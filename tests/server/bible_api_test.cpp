// The Bible look-up over HTTP: the King James text by default and the World English Bible on request, every
// reference the app asks for, clean text, the forms of a reference people type, bad input, and look-ups from
// many threads at once.

#include "bible/bible_reference.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <future>

using namespace veloria::test;

namespace {

// The app sends the reference trimmed and encoded as one URI component.
HttpResult lookUp(const QString &reference, const QString &translation = {})
{
    return request("GET", "/bible/" + QString::fromLatin1(QUrl::toPercentEncoding(reference)) +
                              (translation.isEmpty() ? QString() : "?translation=" + translation));
}

// Concatenates each verse's "text" in array order with nothing in between, so the result equals
// the answer's top-level "text" only when every verse carries its own separator, such as the
// trailing "\n" the expected texts end with. A missing "verses" array yields an empty string.
QString joinedVerseTexts(const QJsonObject &answer)
{
    QString text;
    for (const QJsonValue &verse : answer.value("verses").toArray())
        text += verse.toObject().value("text").toString();
    return text;
}

} // namespace

// QTest runs each private slot as a test, in declaration order. A slot ending in _data supplies
// rows, and the slot of the same name without the suffix then runs once per row, reading the row's
// columns with QFETCH.
class BibleApiTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs first, while the stack has loaded few books: many first loads at once must not trip SWORD.
    void concurrentLookUpsAgree()
    {
        // There are eight references and eight threads, so in the first round each thread starts
        // on a different reference.
        const QStringList references = {"Obadiah 1:4",   "Nahum 1:7", "Haggai 2:4", "Zephaniah 3:17",
                                        "Habakkuk 3:19", "Micah 6:8", "Joel 2:28",  "Amos 5:24"};
        QHash<QString, QByteArray> expected;
        std::vector<std::future<QList<std::pair<QString, QByteArray>>>> workers;
        // std::launch::async forces a real thread per worker instead of deferred execution, so the
        // look-ups overlap. The lambda captures references by reference, which stays valid because
        // every future is drained with get() below before the function returns.
        for (int t = 0; t < 8; ++t) {
            workers.push_back(std::async(std::launch::async, [&references, t] {
                QList<std::pair<QString, QByteArray>> answers;
                for (int i = 0; i < 24; ++i) {
                    // Thread t starts at reference t and walks forward, wrapping around. Thread 3
                    // asks Zephaniah, Habakkuk, Micah and so on. Its 24 requests make three passes
                    // over the eight references, so each reference is asked 24 times across all
                    // threads.
                    const QString reference = references[(t + i) % references.size()];
                    const HttpResult r = lookUp(reference);
                    // A failed look-up is stored as its status digits instead of its body, so it
                    // fails the '{' check below with the status shown in the message.
                    answers.append({reference, r.status == 200 ? r.body : QByteArray::number(r.status)});
                }
                return answers;
            }));
        }
        // The checks run here on the main thread because QVERIFY2 and QCOMPARE report by returning
        // from the test function, which they cannot do from inside a worker lambda.
        for (auto &worker : workers) {
            for (const auto &[reference, body] : worker.get()) {
                QVERIFY2(body.startsWith('{'), qPrintable(reference + ": " + body));
                // The first body seen for a reference becomes the expected one. Every later body
                // for it, from any thread, must then match byte for byte.
                if (!expected.contains(reference))
                    expected.insert(reference, body);
                QCOMPARE(body, expected.value(reference));
            }
        }
        // Confirms that each of the eight references produced at least one answer.
        QCOMPARE(expected.size(), references.size());
    }

    // Mood verses, verses of the day, topics and the examples the Bible screen shows.
    void everyReferenceTheAppUses_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<int>("verseCount");
        QTest::addColumn<QString>("keyword");
        // Plain char pointers keep the table short. They become QStrings when the rows are added,
        // and the keyword is later matched case-sensitively with contains.
        const struct
        {
            const char *reference, *bookId;
            int verses;
            const char *keyword;
        } rows[] = {
            // mood verses
            {"Psalm 100:4", "PSA", 1, "thanksgiving"},
            {"1 Thessalonians 5:18", "1TH", 1, "give thanks"},
            {"James 1:17", "JAS", 1, "perfect gift"},
            {"Psalm 107:1", "PSA", 1, "Give thanks to Yahweh"},
            {"Colossians 3:15-17", "COL", 3, "peace of God"},
            {"John 14:27", "JHN", 1, "Peace I leave"},
            {"Isaiah 26:3", "ISA", 1, "perfect peace"},
            {"Philippians 4:7", "PHP", 1, "surpasses all understanding"},
            {"Psalm 4:8", "PSA", 1, "sleep"},
            {"Numbers 6:24-26", "NUM", 3, "bless you"},
            {"Colossians 3:2", "COL", 1, "things that are above"},
            {"Psalm 46:10", "PSA", 1, "Be still"},
            {"Hebrews 12:1-2", "HEB", 2, "cloud of witnesses"},
            {"Luke 10:41-42", "LUK", 2, "Martha"},
            {"Proverbs 4:25", "PRO", 1, "straight ahead"},
            {"Philippians 4:6-7", "PHP", 2, "prayer"},
            {"1 Peter 5:7", "1PE", 1, "cares for you"},
            {"Isaiah 41:10", "ISA", 1, "afraid"},
            {"Psalm 56:3-4", "PSA", 2, "When I am afraid"},
            {"Matthew 6:34", "MAT", 1, "tomorrow"},
            {"Matthew 11:28", "MAT", 1, "I will give you rest"},
            {"Isaiah 40:29-31", "ISA", 3, "power to the weak"},
            {"Psalm 23:1-3", "PSA", 3, "shepherd"},
            {"Exodus 33:14", "EXO", 1, "My presence"},
            {"2 Corinthians 12:9", "2CO", 1, "grace is sufficient"},
            {"Proverbs 3:5-6", "PRO", 2, "Trust in Yahweh"},
            // verses of the day (the ones not already above)
            {"Proverbs 16:3", "PRO", 1, "Commit"},
            {"Philippians 4:13", "PHP", 1, "all things through Christ"},
            {"Jeremiah 29:11", "JER", 1, "thoughts of peace"},
            {"Psalm 23:1", "PSA", 1, "shepherd"},
            {"Romans 8:28", "ROM", 1, "work together for good"},
            {"Joshua 1:9", "JOS", 1, "strong and courageous"},
            {"Matthew 6:33", "MAT", 1, "seek first"},
            {"John 3:16", "JHN", 1, "so loved the world"},
            {"2 Timothy 1:7", "2TI", 1, "spirit of fear"},
            {"Psalm 121:1-2", "PSA", 2, "hills"},
            {"Lamentations 3:22-23", "LAM", 2, "mercies"},
            {"Hebrews 11:1", "HEB", 1, "faith"},
            {"Ephesians 3:20", "EPH", 1, "exceedingly abundantly"},
            // topics (the ones not already above)
            {"James 1:5", "JAS", 1, "wisdom"},
            {"Matthew 6:9-13", "MAT", 5, "Our Father"},
            {"1 Corinthians 13:4-7", "1CO", 4, "Love is patient"},
            // a whole chapter
            {"Psalm 23", "PSA", 6, "valley of the shadow of death"},
        };
        // The reference doubles as the row name, so a failure report names the verse.
        for (const auto &row : rows)
            QTest::newRow(row.reference)
                << QString::fromUtf8(row.reference) << QString::fromLatin1(row.bookId) << row.verses
                << QString::fromUtf8(row.keyword);
    }

    void everyReferenceTheAppUses()
    {
        QFETCH(QString, reference);
        QFETCH(QString, bookId);
        QFETCH(int, verseCount);
        QFETCH(QString, keyword);

        // Asks for "web" explicitly, since keywords such as "Yahweh" are World English Bible
        // wording and the default translation would not contain them.
        const HttpResult r = lookUp(reference, "web");
        QCOMPARE(r.status, 200);
        const QJsonObject answer = r.object();
        const QJsonArray verses = answer.value("verses").toArray();
        // The row's count is checked exactly. "Colossians 3:15-17" must give 3 verses, and the
        // whole chapter "Psalm 23" must give 6.
        QCOMPARE(verses.size(), verseCount);
        for (const QJsonValue &v : verses) {
            const QJsonObject verse = v.toObject();
            QCOMPARE(verse.value("book_id").toString(), bookId);
            QVERIFY(!verse.value("book_name").toString().isEmpty());
            QVERIFY(verse.value("chapter").toInt() > 0);
            QVERIFY(verse.value("verse").toInt() > 0);
            QVERIFY(!verse.value("text").toString().trimmed().isEmpty());
        }
        // Consecutive verses, in order.
        for (qsizetype i = 1; i < verses.size(); ++i)
            QCOMPARE(verses[i].toObject().value("verse").toInt(),
                     verses[i - 1].toObject().value("verse").toInt() + 1);

        const QString text = answer.value("text").toString();
        // Ties the top-level text to the per-verse texts joined with nothing added, so any spacing
        // between verses must live inside each verse's own text.
        QCOMPARE(text, joinedVerseTexts(answer));
        QVERIFY2(text.contains(keyword), qPrintable(text));
        // No markup, no words run together.
        QVERIFY2(!text.contains(u'<') && !text.contains(u'>'), qPrintable(text));
        // A lower-case letter directly followed by an upper-case one, as in "worldFor", signals
        // two words glued together when markup was removed. The pattern is static so it is
        // compiled once for all rows.
        static const QRegularExpression glued(QStringLiteral("\\p{Ll}\\p{Lu}"));
        QVERIFY2(!glued.match(text).hasMatch(), qPrintable(text));

        QCOMPARE(answer.value("translation_id").toString(), QString("web"));
        QCOMPARE(answer.value("translation_name").toString(), QString("World English Bible"));
        QCOMPARE(answer.value("translation_note").toString(), QString("Public Domain"));
        // Only the type is checked here. The exact form of the returned reference is tested in
        // referenceForms.
        QVERIFY(answer.value("reference").isString());
    }

    // Verses whose entries carry footnotes, headings or what follows a book, each as its clean text.
    void cleanText_data()
    {
        // Each expected text ends in "\n", and poetry keeps its line breaks inside the text, as in
        // the Psalm 23:1 row.
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("text");
        QTest::newRow("footnote between two words")
            << "John 3:16"
            << "For God so loved the world, that he gave his only born Son, "
               "that whoever believes in him should not perish, but have "
               "eternal life.\n";
        QTest::newRow("footnote after a name")
            << "Genesis 1:1"
            << "In the beginning, God created the heavens and the earth.\n";
        QTest::newRow("footnote set off before punctuation")
            << "Luke 12:6"
            << "“Aren’t five sparrows sold for two assaria coins? Not one of them is forgotten by God.\n";
        QTest::newRow("psalm title left out, poetry lines kept")
            << "Psalm 23:1"
            << "Yahweh is my shepherd;\nI shall lack nothing.\n";
        QTest::newRow("closing glossary left out")
            << "Revelation 22:21"
            << "The grace of the Lord Jesus Christ be with all the saints. "
               "Amen.\n";
        QTest::newRow("trailing footnote left out") << "Matthew 6:13"
                                                    << "Bring us not into temptation,\nbut deliver us from "
                                                       "the evil one.\nFor yours is the Kingdom, the "
                                                       "power, and the glory forever. Amen.’\n";
    }

    void cleanText()
    {
        QFETCH(QString, reference);
        QFETCH(QString, text);
        const HttpResult r = lookUp(reference, "web");
        QCOMPARE(r.status, 200);
        // This is an exact string comparison, so a leftover space, a footnote word or a heading
        // line all fail the row.
        QCOMPARE(r.object().value("text").toString(), text);
    }

    // The King James text is the default; its entries carry Strong's numbers, morphology, added-word and
    // paragraph markup, none of which may reach the text.
    void translations_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Names and texts shared by several rows, so the default and the explicit request are
        // compared against the same strings.
        const QString kjv = "King James Version", web = "World English Bible";
        const QString john = "For God so loved the world, that he gave his only begotten Son, that whosoever "
                             "believeth in him should not perish, but have everlasting life.\n";
        const QString psalm = "The LORD is my shepherd; I shall not want.\n";
        // An empty "asked" makes lookUp leave off the query entirely, which is what exercises the
        // default.
        QTest::newRow("John 3:16, default") << "John 3:16"
                                            << ""
                                            << "kjv" << kjv << john;
        QTest::newRow("John 3:16, kjv") << "John 3:16"
                                        << "kjv"
                                        << "kjv" << kjv << john;
        QTest::newRow("Psalm 23:1, default") << "Psalm 23:1"
                                             << ""
                                             << "kjv" << kjv << psalm;
        // The translation is asked as "KJV" but the answer's id is "kjv", so matching the
        // requested translation ignores case.
        QTest::newRow("Psalm 23:1, KJV upper case") << "Psalm 23:1"
                                                    << "KJV"
                                                    << "kjv" << kjv << psalm;
        QTest::newRow("Psalm 23:1, web") << "Psalm 23:1"
                                         << "web"
                                         << "web" << web << "Yahweh is my shepherd;\nI shall lack nothing.\n";
        QTest::newRow("Genesis 2:4, words added in italics")
            << "Genesis 2:4"
            << "kjv"
            << "kjv" << kjv
            << "These are the generations of the heavens and of the earth when they were created, in the "
               "day that the LORD God made the earth and the heavens,\n";
    }

    void translations()
    {
        QFETCH(QString, reference);
        QFETCH(QString, asked);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, text);
        const HttpResult r = lookUp(reference, asked);
        QCOMPARE(r.status, 200);
        const QJsonObject answer = r.object();
        QCOMPARE(answer.value("text").toString(), text);
        // Each row is a single verse, so the first verse's text must equal the whole answer's
        // text.
        QCOMPARE(answer.value("verses").toArray().first().toObject().value("text").toString(), text);
        QCOMPARE(answer.value("translation_id").toString(), id);
        QCOMPARE(answer.value("translation_name").toString(), name);
    }

    void unknownTranslation()
    {
        const HttpResult r = lookUp("John 3:16", "niv");
        QCOMPARE(r.status, 404);
        // An unknown translation gets its own error message, distinct from the "not found"
        // returned for a reference that names no verse.
        QCOMPARE(r.object(), QJsonObject({{"error", "translation not found"}}));
    }

    // Every verse of both translations, a book at a time: no tag, attribute value, paragraph sign or
    // digit in the text, no words run together, no stray spaces.
    void wholeTextIsClean_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<int>("verseCount");
        // The expected verse totals differ between the two translations. The count checked at the
        // end catches verses that are dropped or duplicated.
        QTest::newRow("kjv") << "kjv" << 31102;
        QTest::newRow("web") << "web" << 31095;
    }

    void wholeTextIsClean()
    {
        QFETCH(QString, translation);
        QFETCH(int, verseCount);
        // The alternatives, in order, are: a tag bracket, the paragraph sign, any digit, a
        // Strong's attribute value, glued words, a double space, a space at the very start, a
        // space before punctuation, and a space before a line break. "^" has no multiline flag, so
        // it matches only at the start of the whole text.
        static const QRegularExpression dirt(QStringLiteral("[<>\u00B6\\d]|strong:H|strong:G|\\p{Ll}\\p{Lu}|"
                                                            "  |^ | [,.;:]| \n"));
        int verses = 0;
        // Asks for each book as one chapter range written with its book code. A code with 3
        // chapters becomes "<code> 1-3", which relies on code references and chapter ranges both
        // being accepted.
        for (const veloria::server::BibleBook &book : veloria::server::bibleBooks()) {
            const QString whole =
                QStringLiteral("%1 1-%2").arg(QString::fromLatin1(book.bookId)).arg(book.chapters);
            const HttpResult r = lookUp(whole, translation);
            // The reference text is the failure message, so a rejected book is named.
            QVERIFY2(r.status == 200, qPrintable(whole));
            for (const QJsonValue &v : r.object().value("verses").toArray()) {
                const QJsonObject verse = v.toObject();
                const QString text = verse.value("text").toString();
                // On a match, the message gives book name, chapter, verse and the offending text
                // so the verse can be found directly.
                QVERIFY2(!dirt.match(text).hasMatch(), qPrintable(QStringLiteral("%1 %2:%3 %4")
                                                                      .arg(book.name)
                                                                      .arg(verse.value("chapter").toInt())
                                                                      .arg(verse.value("verse").toInt())
                                                                      .arg(text)));
                ++verses;
            }
        }
        // All books together must give exactly the translation's verse total.
        QCOMPARE(verses, verseCount);
    }

    // How a reference may be written, and the reference the answer gives back.
    void referenceForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("verseCount");
        // The answer names the book "Psalms" even when it is typed as "Psalm".
        QTest::newRow("Psalm, whole chapter") << "Psalm 23"
                                              << "Psalms 23" << 6;
        QTest::newRow("Psalms") << "Psalms 23:1"
                                << "Psalms 23:1" << 1;
        QTest::newRow("lower case, abbreviated") << "ps 121:1-2"
                                                 << "Psalms 121:1-2" << 2;
        QTest::newRow("numbered book abbreviated") << "1 Cor 13:4-7"
                                                   << "1 Corinthians 13:4-7" << 4;
        QTest::newRow("roman numeral") << "I Corinthians 13:4"
                                       << "1 Corinthians 13:4" << 1;
        QTest::newRow("book code, no space") << "1CO13:4"
                                             << "1 Corinthians 13:4" << 1;
        QTest::newRow("dotted abbreviation") << "Phil. 4:13"
                                             << "Philippians 4:13" << 1;
        QTest::newRow("other book name") << "Song of Songs 2:1"
                                         << "Song of Solomon 2:1" << 1;
        // In a one-chapter book a bare number is read as a verse, and the answer puts it in
        // chapter 1.
        QTest::newRow("one-chapter book") << "Jude 3"
                                          << "Jude 1:3" << 1;
        QTest::newRow("verse list") << "John 3:16,18"
                                    << "John 3:16,18" << 2;
        QTest::newRow("across chapters") << "John 3:36-4:2"
                                         << "John 3:36-4:2" << 3;
        // A range running past the chapter's end is cut at the last verse. Psalm 150 ends at verse
        // 6, so 5-9 becomes 5-6 and gives 2 verses.
        QTest::newRow("range past the chapter's end") << "Psalm 150:5-9"
                                                      << "Psalms 150:5-6" << 2;
        // The double space and the en dash with spaces around it both normalise to the plain "1-2"
        // form.
        QTest::newRow("en dash, extra spaces") << "Psalm  121:1 – 2"
                                               << "Psalms 121:1-2" << 2;
        QTest::newRow("dot separator") << "John 3.16"
                                       << "John 3:16" << 1;
    }

    void referenceForms()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reference);
        QFETCH(int, verseCount);
        // No translation is asked, so the default text is used. The verse counts here do not
        // depend on the translation.
        const HttpResult r = lookUp(typed);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("reference").toString(), reference);
        QCOMPARE(r.object().value("verses").toArray().size(), verseCount);
    }

    // Anything that names no verse gets 404 {"error": "not found"}; the path is sent exactly as given.
    void namesNoVerse_data()
    {
        // Each row is a raw path sent without lookUp, so malformed encodings such as %00 and %FF
        // reach the server exactly as written.
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "/bible/";
        QTest::newRow("unknown book") << "/bible/Hezekiah%201%3A1";
        QTest::newRow("chapter past the book") << "/bible/John%2022%3A1";
        QTest::newRow("verse past the chapter") << "/bible/John%203%3A99";
        QTest::newRow("chapter zero") << "/bible/John%200%3A1";
        QTest::newRow("backwards range") << "/bible/John%203%3A16-14";
        QTest::newRow("book only") << "/bible/John";
        QTest::newRow("numbers only") << "/bible/3%3A16";
        QTest::newRow("dangling colon") << "/bible/John%203%3A";
        QTest::newRow("dangling dash") << "/bible/John%203%3A16-";
        // A chapter number too large for any integer type must still end as a plain 404, not an
        // overflow or an error status.
        QTest::newRow("huge number") << "/bible/John%2099999999999999999999%3A1";
        QTest::newRow("trailing words") << "/bible/John%203%3A16%3B%20DROP%20TABLE%20x";
        QTest::newRow("NUL byte") << "/bible/John%203%3A16%00";
        QTest::newRow("invalid UTF-8") << "/bible/%FF%FE%20John%203%3A16";
        // "John%20" repeated 400 times before the chapter and verse, so the book name is thousands
        // of characters long.
        QTest::newRow("very long") << "/bible/" + QString("John%20").repeated(400) + "3%3A16";
        // Encoded slashes and dots that try to climb out of /bible/ are still treated as a
        // reference, and one that names no verse.
        QTest::newRow("path tricks") << "/bible/..%2F..%2Fjwt_secret";
    }

    void namesNoVerse()
    {
        QFETCH(QString, path);
        const HttpResult r = request("GET", path);
        QCOMPARE(r.status, 404);
        // Exact body comparison, so extra fields or a different message fail the row.
        QCOMPARE(r.object(), QJsonObject({{"error", "not found"}}));
    }

    void needsNoKey()
    {
        // The app calls the look-up without the backend's key, as it would call the public service.
        QCOMPARE(request("GET", "/bible/John%203%3A16").status, 200);
        // An apikey value that is not a valid key is ignored rather than rejected, and the look-up
        // still succeeds.
        QCOMPARE(request("GET", "/bible/John%203%3A16", {{"apikey", "not-a-key"}}).status, 200);
    }
};

// Generates a main that runs the tests under a QCoreApplication without a GUI. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(BibleApiTest)
#include "bible_api_test.moc"
