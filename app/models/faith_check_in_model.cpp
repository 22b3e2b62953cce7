/*
 * Holds a fixed table of five moods and the check-in record that looks them up. Each mood has a
 * label, an emoji, a reflection prompt, a prayer and five verses. Every static lookup goes through
 * find, which returns null for an unknown mood, so each accessor picks its own fallback: the raw
 * mood id, an empty emoji, generic prompt and prayer text, or the Proverbs verse. A check-in keeps
 * a verse only when its row held one as text. Otherwise verseReference and verseText derive it
 * from the mood's first verse, and toMap writes that derived verse out.
 */
#include "faith_check_in_model.h"

#include <QHash>
#include <QJsonValue>
#include <QRandomGenerator>

namespace veloria {

namespace {

// One row of the mood table. The reference is kept apart from the quoted text so it can serve as
// the exclusion key in recommendVerse.
struct Mood
{
    QString label;
    QString emoji;
    QString prompt;
    QString prayer;
    QList<MoodVerse> verses;
};

// Appended to the text of every table verse and of the fallback verse, never to a reference.
const QString kjv = QStringLiteral(" \u2014 KJV");

MoodVerse verse(const char *reference, const char *text)
{
    return {QString::fromUtf8(reference), QString::fromUtf8(text) + kjv};
}

const QHash<QString, Mood> &table()
{
    // A function-local static, so it is built once on first use before any lookup. Its keys are
    // the lowercase ids that moods() lists in display order.
    static const QHash<QString, Mood> moods{
        {QStringLiteral("grateful"),
         {QStringLiteral("Grateful"),
          QStringLiteral("\U0001F64F"),
          QStringLiteral("Name one gift from today and thank God for it."),
          QStringLiteral("Lord, help me notice Your gifts and share Your kindness today."),
          {verse("Psalm 100:4", "Enter into his gates with thanksgiving, and into his courts with praise."),
           verse("1 Thessalonians 5:18",
                 "In every thing give thanks: for this is the will of God in Christ Jesus concerning you."),
           verse("James 1:17", "Every good gift and every perfect gift is from above."),
           verse("Psalm 107:1",
                 "O give thanks unto the LORD, for he is good: for his mercy endureth for ever."),
           verse("Colossians 3:15-17", "Be ye thankful... giving thanks to God and the Father by him.")}}},
        {QStringLiteral("peaceful"),
         {QStringLiteral("Peaceful"),
          QStringLiteral("\U0001F33F"),
          QStringLiteral("What is helping you feel grounded in God today?"),
          QStringLiteral("Lord, let Your peace guide my words and choices."),
          {verse("John 14:27", "Peace I leave with you, my peace I give unto you."),
           verse("Isaiah 26:3", "Thou wilt keep him in perfect peace, whose mind is stayed on thee."),
           verse("Philippians 4:7",
                 "The peace of God, which passeth all understanding, shall keep your hearts "
                 "and minds through Christ Jesus."),
           verse("Psalm 4:8", "I will both lay me down in peace, and sleep: for thou, LORD, only makest me "
                              "dwell in safety."),
           verse("Numbers 6:24-26", "The LORD bless thee, and keep thee... and give thee peace.")}}},
        {QStringLiteral("distracted"),
         {QStringLiteral("Distracted"),
          QStringLiteral("\U0001F32B\uFE0F"),
          QStringLiteral("What can you release so you can return to what matters?"),
          QStringLiteral("Lord, quiet the noise and bring my attention back to You."),
          {verse("Colossians 3:2", "Set your affection on things above, not on things on the earth."),
           verse("Psalm 46:10", "Be still, and know that I am God."),
           verse("Hebrews 12:1-2",
                 "Let us run with patience the race that is set before us, looking unto Jesus."),
           verse("Luke 10:41-42",
                 "Thou art careful and troubled about many things: but one thing is needful."),
           verse("Proverbs 4:25",
                 "Let thine eyes look right on, and let thine eyelids look straight before thee.")}}},
        {QStringLiteral("anxious"),
         {QStringLiteral("Anxious"),
          QStringLiteral("\U0001F4AD"),
          QStringLiteral("Write down the worry you want to place in God\u2019s hands."),
          QStringLiteral("Lord, I place my worries in Your hands. Help me take the next small step."),
          {verse("Philippians 4:6-7",
                 "Be careful for nothing; but in every thing by prayer and supplication... "
                 "let your requests be made known unto God."),
           verse("1 Peter 5:7", "Casting all your care upon him; for he careth for you."),
           verse("Isaiah 41:10", "Fear thou not; for I am with thee: be not dismayed; for I am thy God."),
           verse("Psalm 56:3-4", "What time I am afraid, I will trust in thee."),
           verse("Matthew 6:34",
                 "Take therefore no thought for the morrow: for the morrow shall take thought for "
                 "the things of itself.")}}},
        {QStringLiteral("tired"),
         {QStringLiteral("Tired"),
          QStringLiteral("\U0001F319"),
          QStringLiteral("What would faithful rest look like for you today?"),
          QStringLiteral("Lord, give me rest and wisdom about what can wait."),
          {verse("Matthew 11:28",
                 "Come unto me, all ye that labour and are heavy laden, and I will give you rest."),
           verse("Isaiah 40:29-31",
                 "He giveth power to the faint; and to them that have no might he increaseth strength."),
           verse("Psalm 23:1-3", "The LORD is my shepherd... he restoreth my soul."),
           verse("Exodus 33:14", "My presence shall go with thee, and I will give thee rest."),
           verse("2 Corinthians 12:9",
                 "My grace is sufficient for thee: for my strength is made perfect in weakness.")}}},
    };
    return moods;
}

// Matching is exact and case-sensitive, so "Grateful" is unknown. The returned pointer refers into
// the static table and stays valid for the program's lifetime.
const Mood *find(const QString &mood)
{
    const auto it = table().constFind(mood);
    return it == table().constEnd() ? nullptr : &*it;
}

// Only a string counts. A number, null or missing value gives nullopt, so the check-in falls back
// to its mood's derived verse.
std::optional<QString> optionalText(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

} // namespace

FaithCheckInModel::FaithCheckInModel(QString mood, QString date, std::optional<QString> verseReference,
                                     std::optional<QString> verseText)
    : mood_(std::move(mood)), date_(std::move(date)), reference_(std::move(verseReference)),
      text_(std::move(verseText))
{
}

const QStringList &FaithCheckInModel::moods()
{
    static const QStringList order{QStringLiteral("grateful"), QStringLiteral("peaceful"),
                                   QStringLiteral("distracted"), QStringLiteral("anxious"),
                                   QStringLiteral("tired")};
    return order;
}

// The result is returned by reference, so the unknown-mood case needs a static empty list that
// outlives the call.
const QList<MoodVerse> &FaithCheckInModel::versesFor(const QString &mood)
{
    static const QList<MoodVerse> none;
    const Mood *entry = find(mood);
    return entry ? entry->verses : none;
}

const MoodVerse &FaithCheckInModel::fallbackVerse()
{
    static const MoodVerse fallback{QStringLiteral("Proverbs 3:5-6"),
                                    QStringLiteral("Trust in the LORD with all thine heart.") + kjv};
    return fallback;
}

QString FaithCheckInModel::labelFor(const QString &mood)
{
    const Mood *entry = find(mood);
    return entry ? entry->label : mood;
}

QString FaithCheckInModel::emojiFor(const QString &mood)
{
    const Mood *entry = find(mood);
    return entry ? entry->emoji : QString();
}

QString FaithCheckInModel::promptFor(const QString &mood)
{
    const Mood *entry = find(mood);
    return entry ? entry->prompt : QStringLiteral("Pause and notice what is happening within you.");
}

QString FaithCheckInModel::prayerFor(const QString &mood)
{
    const Mood *entry = find(mood);
    return entry ? entry->prayer : QStringLiteral("Lord, meet me where I am today.");
}

MoodVerse FaithCheckInModel::recommendVerse(const QString &mood, const QSet<QString> &excluded)
{
    const Mood *entry = find(mood);
    const QList<MoodVerse> &list = entry ? entry->verses : table().value(QStringLiteral("tired")).verses;
    QList<MoodVerse> candidates;
    for (const MoodVerse &verse : list)
        if (!excluded.contains(verse.reference))
            candidates.append(verse);
    // When every reference is excluded, the whole list is used again so a verse is still returned.
    // For example, with all five anxious references excluded, any of the five can come back.
    const QList<MoodVerse> &pool = candidates.isEmpty() ? list : candidates;
    // bounded(n) yields 0 to n-1. The pool is never empty because each table list, including the
    // tired list used for unknown moods, holds five verses.
    return pool.at(int(QRandomGenerator::global()->bounded(qsizetype(pool.size()))));
}

// A stored reference wins even when it is not in the mood's list. Otherwise the mood's first verse
// is used, or Proverbs 3:5-6 for an unknown mood.
QString FaithCheckInModel::verseReference() const
{
    if (reference_)
        return *reference_;
    const QList<MoodVerse> &list = versesFor(mood_);
    return list.isEmpty() ? fallbackVerse().reference : list.first().reference;
}

QString FaithCheckInModel::verseText() const
{
    if (text_)
        return *text_;
    // The text is found by matching the reference against the mood's own list. A stored reference
    // with no stored text therefore gets its text only when it belongs to this mood; any other
    // reference gets the fallback text.
    const QString reference = verseReference();
    for (const MoodVerse &verse : versesFor(mood_))
        if (verse.reference == reference)
            return verse.text;
    return fallbackVerse().text;
}

FaithCheckInModel FaithCheckInModel::fromMap(const QJsonObject &map)
{
    // check_in_date is preferred whenever the key exists, even when its value is null. toString of
    // a non-string value yields an empty date.
    const QJsonValue date = map.contains(QStringLiteral("check_in_date"))
                                ? map.value(QStringLiteral("check_in_date"))
                                : map.value(QStringLiteral("date"));
    // A missing or non-string mood becomes an empty id, which every lookup treats as unknown.
    return FaithCheckInModel(map.value(QStringLiteral("mood")).toString(), date.toString(),
                             optionalText(map, QStringLiteral("verse_reference")),
                             optionalText(map, QStringLiteral("verse_text")));
}

// Derived verses are written as if they were stored. Reading the map back sets both optional
// fields, so operator== reports the result unequal to an original that had none, even though both
// show the same verse.
QJsonObject FaithCheckInModel::toMap() const
{
    return {{QStringLiteral("mood"), mood_},
            {QStringLiteral("check_in_date"), date_},
            {QStringLiteral("verse_reference"), verseReference()},
            {QStringLiteral("verse_text"), verseText()}};
}

} // namespace veloria
