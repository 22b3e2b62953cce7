/*
 * Backs the Bible section: a reference look-up with a time limit, saving the shown verse with its
 * note and highlight, and the saved list with its filter. Each coroutine holds a StillShown and
 * touches state only while the page still exists. Every visible change goes out as the single
 * changed signal, while searched and savedLoaded mark each finished search and load. Saving and
 * removing both reload the saved list afterwards, and showSaved refills the row model from the
 * filtered list.
 */
#include "bible_search_screen_state.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "core/with_timeout.h"
#include "services/bible_api_service.h"
#include "services/faith_activity_service.h"
#include "services/saved_verse_service.h"
#include "shell/app_shell.h"

#include <QDebug>
#include <QScopeGuard>

namespace veloria {

namespace {

// Marks a write of the page as running (flag set, announced) until the returned guard goes; then clears it
// again, unless the page went first.
template <typename Announce>
[[nodiscard]] auto runningUntilDone(BibleSearchScreenState *state, bool &flag, Announce announce)
{
    flag = true;
    announce();
    // The shown check makes sure the reset and the announcement run only on a page that still
    // exists, since flag is one of its members.
    return qScopeGuard([shown = StillShown(state), &flag, announce] {
        if (shown) {
            flag = false;
            announce();
        }
    });
}

} // namespace

BibleSearchScreenState::BibleSearchScreenState(QObject *parent) : QObject(parent) {}

const QList<BibleSearchScreenState::Topic> &BibleSearchScreenState::topicTable()
{
    static const QList<Topic> table = {
        {QStringLiteral("Faith"), QStringLiteral("Hebrews 11:1")},
        {QStringLiteral("Peace"), QStringLiteral("Philippians 4:6-7")},
        {QStringLiteral("Purpose"), QStringLiteral("Jeremiah 29:11")},
        {QStringLiteral("Wisdom"), QStringLiteral("James 1:5")},
        {QStringLiteral("Strength"), QStringLiteral("Isaiah 41:10")},
        {QStringLiteral("Prayer"), QStringLiteral("Matthew 6:9-13")},
        {QStringLiteral("Focus"), QStringLiteral("Proverbs 16:3")},
        {QStringLiteral("Love"), QStringLiteral("1 Corinthians 13:4-7")},
    };
    return table;
}

QList<SavedVerseModel> BibleSearchScreenState::filtered(const QList<SavedVerseModel> &verses,
                                                        const QString &filter)
{
    QList<SavedVerseModel> out;
    for (const SavedVerseModel &verse : verses) {
        // Any other filter value lets every verse through, and "notes" ignores notes that are only
        // whitespace.
        if (filter == QLatin1String("highlights") ? verse.isHighlighted()
            : filter == QLatin1String("notes")    ? !verse.note().trimmed().isEmpty()
                                                  : true)
            out.append(verse);
    }
    return out;
}

void BibleSearchScreenState::setSavedFilter(const QString &value)
{
    if (value == filter)
        return;
    filter = value;
    // The rows are refilled for the new filter before the change is announced.
    showSaved();
    emit changed();
}

QVariantList BibleSearchScreenState::shownVerses() const
{
    QVariantList out;
    for (const SavedVerseModel &verse : filtered(saved, filter))
        out.append(verse.toMap().toVariantMap());
    return out;
}

QVariantList BibleSearchScreenState::topics() const
{
    QVariantList out;
    for (const Topic &topic : topicTable())
        out.append(QVariantMap{{QStringLiteral("label"), topic.label},
                               {QStringLiteral("reference"), topic.reference}});
    return out;
}

QCoro::Task<void> BibleSearchScreenState::loadSavedVerses()
{
    StillShown shown(this);
    try {
        auto verses = co_await SavedVerseService::loadSavedVerses();
        if (!shown)
            co_return;
        saved = std::move(verses);
        showSaved();
        emit changed();
    } catch (const std::exception &) {
        // The list stays as it was.
    }
    // savedLoaded fires after a failed load too, so anything waiting for it is not left waiting on
    // an error.
    if (shown)
        emit savedLoaded();
}

void BibleSearchScreenState::searchTopic(int index)
{
    // With the eight topics, an index such as 8 or -1 is ignored.
    if (index < 0 || index >= topicTable().size())
        return;
    searchText = topicTable().at(index).reference;
    emit changed();
    search(searchText);
}

QCoro::Task<void> BibleSearchScreenState::search(QString referenceOverride)
{
    StillShown shown(this);
    // An override is used as given; only the typed text is trimmed. For example, searchTopic(1)
    // passes "Philippians 4:6-7".
    const QString wanted = referenceOverride.isEmpty() ? searchText.trimmed() : referenceOverride;
    if (wanted.isEmpty()) {
        error = QStringLiteral("Enter a Bible reference like Romans 8:28.");
        emit changed();
        emit searched();
        co_return;
    }
    emit releaseFocus();
    isLoading = true;
    error.clear();
    reference = wanted;
    // The previous verse and highlight are cleared while loading, so a failure never leaves an old
    // verse under the new reference.
    verse.clear();
    highlight = false;
    emit changed();

    std::optional<QString> answer;
    try {
        answer = co_await withTimeout(BibleService::searchVerse(wanted), lookupLimit);
    } catch (const TimeoutError &) {
        answer.reset(); // reported like any failed look-up
    }
    if (!shown)
        co_return;
    // There are three outcomes: no answer (a failure or the time limit) is a network error, an
    // empty answer means no such verse, and anything else is the verse.
    if (!answer)
        error = QStringLiteral("Unable to load verse. Please check your network and try again.");
    else if (answer->isEmpty())
        error = QStringLiteral("No verse found. Try another reference.");
    else
        verse = *answer;
    isLoading = false;
    emit changed();
    emit searched();
    // Activity is recorded only for a found verse, after the page has been updated.
    if (answer && !answer->isEmpty())
        co_await FaithActivityService::record(QStringLiteral("bible"));
}

QCoro::Task<void> BibleSearchScreenState::saveCurrentVerse()
{
    StillShown shown(this);
    if (verse.isEmpty() || reference.isEmpty() || isSaving)
        co_return; // a second press while a save runs does nothing
    // isSaving stays true until this coroutine ends on any path, including the failed save below.
    const auto done = runningUntilDone(this, isSaving, [this] { emit changed(); });
    // The save time, in ISO form with milliseconds, serves as the id.
    const QString id = Clock::now().toString(Qt::ISODateWithMs);
    const SavedVerseModel model(id, reference, verse, noteText.trimmed(),
                                Clock::now().toString(Qt::ISODateWithMs), highlight,
                                QStringLiteral("burgundy"));
    try {
        co_await SavedVerseService::saveVerse(model);
    } catch (const std::exception &) {
        co_return; // no signed-in user: nothing to say, nothing changes
    }
    if (!shown)
        co_return;
    noteText.clear();
    highlight = false;
    emit changed();
    // The list is reloaded from the service, so it shows what was stored.
    co_await loadSavedVerses();
    if (shown)
        emit message(QStringLiteral("Verse saved"), 4000);
}

QCoro::Task<void> BibleSearchScreenState::deleteSavedVerse(QString id)
{
    StillShown shown(this);
    if (isRemoving)
        co_return; // a second press while a removal runs does nothing
    // Only one removal runs at a time; the guard clears isRemoving and emits removingChanged when
    // this coroutine finishes.
    const auto done = runningUntilDone(this, isRemoving, [this] { emit removingChanged(); });
    try {
        co_await SavedVerseService::deleteVerse(id);
    } catch (const std::exception &) {
        // A failed removal leaves the list untouched and says nothing.
        co_return;
    }
    if (shown)
        co_await loadSavedVerses();
}

QCoro::Task<void> BibleSearchScreenState::openJournal()
{
    // The Journal section of the shell this page lives in (not a second shell on top).
    AppShell::selectTab(this, 1);
    co_return;
}

} // namespace veloria
