/*
 * Holds the journal screen's state: it reads notebook names and paged journal rows from the
 * services, keeps the loaded rows, and passes the rows that match the search and notebook filter
 * to the card model through JournalSearchIndex. Only one load runs at a time; loadRunning,
 * readsSent and loadAgain join repeated requests into it or queue one more pass. The editor,
 * delete and notebook actions are coroutines that check StillShown after their awaits. They share
 * a single dialog: showDialog publishes a spec and waits for dialogClosed, and a confirming close
 * keeps the dialog up as busy until endDialog.
 */
#include "journal_screen_state.h"

#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "core/text_limit.h"
#include "services/journal_service.h"
#include "services/notebook_service.h"

#include <QDebug>
#include <QHash>
#include <QScopeGuard>
#include <QTimer>
#include <numeric>
#include <qcoro/qcorosignal.h>

namespace veloria {

namespace {
constexpr int messageMs = 4000;
// Rows stored without a folder are counted under this name, both when filtering by notebook and
// when listing chips.
const QString defaultNotebook = QStringLiteral("My Notebook");
const QString folderKey = QStringLiteral("folder");

} // namespace

// Builds one Row per entry in the same order, so an index returned by visible is also an index
// into the caller's list; the cached answer is dropped because its indices point into the old
// list.
void JournalSearchIndex::reset(const QList<JournalListEntry> &entries)
{
    last.reset();
    rows.clear();
    rows.reserve(entries.size());
    for (const JournalListEntry &entry : entries) {
        Row prepared;
        prepared.folder = entry.folder.value_or(defaultNotebook);
        // Each non-empty field is lowered and ended with a zero byte, so a match cannot run from
        // the end of one field into the next; the folder is only searched when the row stores one.
        for (const QString &text :
             {entry.title, entry.content, entry.category, entry.folder.value_or(QString())})
            if (!text.isEmpty())
                prepared.lowered += text.toLower().toUtf8() + '\0';
        // Frees the spare capacity left by the appends, since the index is kept for as long as the
        // loaded list is.
        prepared.lowered.squeeze();
        rows.append(std::move(prepared));
    }
}

// Returns the indices of rows in the notebook (any notebook for nullopt) whose text contains the
// trimmed, lowered query; an empty query matches every row in that notebook.
QList<qsizetype> JournalSearchIndex::visible(const QString &query, const std::optional<QString> &notebook)
{
    const QString q = query.trimmed().toLower();
    const QByteArray needle = q.toUtf8();
    // A longer query within the same notebook can only match rows the shorter one matched.
    const bool narrows = last && notebook == lastNotebook && q.contains(lastQuery);
    QList<qsizetype> candidates;
    if (!narrows) {
        candidates.resize(rows.size());
        // Without narrowing, every row is a candidate: 0, 1, …, rows.size() - 1.
        std::iota(candidates.begin(), candidates.end(), 0);
    }
    QList<qsizetype> shown;
    for (qsizetype i : narrows ? *last : candidates) {
        const Row &row = rows[i];
        if (notebook && row.folder != *notebook)
            continue;
        if (!needle.isEmpty() && !row.lowered.contains(needle))
            continue;
        shown.append(i);
    }
    // Remembered so the next call can tell whether it only narrows this one.
    lastQuery = q;
    lastNotebook = notebook;
    last = shown;
    return shown;
}

JournalScreenState::JournalScreenState(QObject *parent) : QObject(parent)
{
    // Any change JournalService reports reloads the screen.
    connect(&JournalService::changes(), &Notifier::changed, this, &JournalScreenState::load);
}

// Both flags go out in one signal; loadingMore marks that the first page is shown while older
// pages are still being read.
void JournalScreenState::setLoading(bool value, bool more)
{
    if (value == loadingFlag && more == loadingMoreFlag)
        return;
    loadingFlag = value;
    loadingMoreFlag = more;
    emit loadingChanged();
}

void JournalScreenState::load()
{
    // One load at a time. Its reads leave once control is back in the event loop: a request before then
    // (a first visit asks twice: the page, and the shell on opening the tab) is answered by it; one after
    // that runs the load once more when it ends.
    if (loadRunning) {
        // readsSent becomes true one event-loop turn after the load starts. An earlier request is
        // already covered by the reads about to leave; a later one may have missed them, so the
        // load runs again.
        loadAgain = loadAgain || readsSent;
        return;
    }
    runLoad();
}

QCoro::Task<void> JournalScreenState::runLoad()
{
    StillShown shown(this);
    loadRunning = true;
    readsSent = false;
    // A zero-delay timer fires only after control returns to the event loop; by then the load may
    // have finished, so the flag copies loadRunning instead of being set to true.
    QTimer::singleShot(0, this, [this] { readsSent = loadRunning; });
    // Runs on every exit, including co_return and a thrown failure, but does nothing once the
    // screen is gone; a queued request starts a fresh load only after this one has released
    // loadRunning.
    auto finished = qScopeGuard([this, &shown] {
        if (!shown)
            return;
        loadRunning = false;
        if (std::exchange(loadAgain, false))
            load();
    });
    try {
        // The names are read first and merged with the entries' folders in takeLoaded.
        QStringList names = co_await NotebookService::load();
        if (!shown)
            co_return;
        // A reload mostly reads the same rows again: those unchanged keep the texts already held (the cards
        // share them), so a long history is not held twice while the new answer comes in.
        QHash<QString, JournalListEntry> previous;
        previous.reserve(loadedEntries.size());
        for (const JournalListEntry &entry : std::as_const(loadedEntries))
            previous.insert(entry.id, entry);
        // A first opening shows the newest cards at once; a reload keeps the list it has until the whole one
        // replaces it. The history is read in pages, so only one page's answer is held at a time.
        const bool first = loadedEntries.isEmpty();
        QList<JournalListEntry> next;
        JournalService::PageEnd end;
        // The first page of a first load asks for firstPageSize rows; every later page, and every
        // page of a reload, asks for historyPageSize.
        for (int limit = first ? firstPageSize : historyPageSize;; limit = historyPageSize) {
            const QList<QJsonObject> page = co_await JournalService::getJournals(limit, end);
            if (!shown)
                co_return;
            for (const QJsonObject &row : page) {
                JournalListEntry entry = JournalListEntry::fromRow(row);
                const auto kept = previous.constFind(entry.id);
                // An unchanged row reuses the entry already held, so the cards and the new list
                // share its texts.
                next.append(kept != previous.cend() && *kept == entry ? *kept : std::move(entry));
            }
            // A page shorter than its limit is the end of the history. A last page that happens to
            // be full costs one more request that comes back shorter.
            if (page.size() < limit)
                break;
            // The next page starts after the last row read, identified by its creation time and
            // id.
            end = {next.constLast().createdAt, next.constLast().id};
            // After the first full page, next holds exactly firstPageSize rows. Later pages only
            // make it larger, so the early display happens once.
            if (first && next.size() == firstPageSize) {
                takeLoaded(next, names);
                setLoading(false, true);
            }
        }
        takeLoaded(std::move(next), names);
        setLoading(false);
    } catch (const std::exception &failure) {
        if (!shown)
            co_return;
        // loadedEntries is left as it was, so the list already shown stays while the error is
        // reported.
        qDebug().noquote() << "JOURNAL LOAD ERROR: " + errorText(failure);
        setLoading(false);
        emit message(QStringLiteral("Could not load journals. Pull down to try again."), messageMs);
    }
}

// The index must be rebuilt before refreshVisible, because the indices it returns point into
// loadedEntries. The two entries signals bracket the model update.
void JournalScreenState::takeLoaded(QList<JournalListEntry> entries, const QStringList &notebookRows)
{
    loadedEntries = std::move(entries);
    index.reset(loadedEntries);
    notebookNames = mergedNotebooks(notebookRows, loadedEntries);
    emit journalsChanged();
    emit entriesAboutToReload();
    refreshVisible();
    emit entriesReloaded();
}

// Every loaded row, under the backend's key names; a row without a folder gets a null folder
// value.
QVariantList JournalScreenState::journals() const
{
    QVariantList list;
    list.reserve(loadedEntries.size());
    for (const JournalListEntry &entry : loadedEntries)
        list.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                {QStringLiteral("title"), entry.title},
                                {QStringLiteral("content"), entry.content},
                                {QStringLiteral("category"), entry.category},
                                {folderKey, entry.folder ? QVariant(*entry.folder) : QVariant()},
                                {QStringLiteral("created_at"), entry.createdAt}});
    return list;
}

// Sorted by a locale-aware comparison that returns greater than zero, so the order is descending:
// "Work" comes before "Home". Duplicate names already in rowNames are kept.
QStringList JournalScreenState::mergedNotebooks(const QStringList &rowNames,
                                                const QList<JournalListEntry> &entries)
{
    // A notebook typed in the editor has no row of its own, yet its entries must be reachable by a chip.
    QStringList names = rowNames;
    for (const JournalListEntry &entry : entries) {
        const QString folder = entry.folder.value_or(defaultNotebook);
        if (!folder.isEmpty() && !names.contains(folder))
            names.append(folder);
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) > 0; });
    return names;
}

void JournalScreenState::refreshVisible()
{
    QList<JournalListEntry> shown;
    const QList<qsizetype> visible = index.visible(queryText, selected);
    shown.reserve(visible.size());
    for (qsizetype i : visible)
        shown.append(loadedEntries[i]);
    shownEntries.show(shown);
    emit visibleJournalsChanged();
}

// Unlike journals(), only the filtered rows, with the key createdAt and no folder.
QVariantList JournalScreenState::visibleJournals() const
{
    QVariantList list;
    for (const JournalListEntry &entry : shownEntries.entries())
        list.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                {QStringLiteral("title"), entry.title},
                                {QStringLiteral("category"), entry.category},
                                {QStringLiteral("content"), entry.content},
                                {QStringLiteral("createdAt"), entry.createdAt}});
    return list;
}

QString JournalScreenState::emptyHeading() const
{
    // Only a non-blank search over a non-empty list gets the search heading; a notebook filter
    // that matches nothing still reads as having no entries.
    if (!loadedEntries.isEmpty() && !queryText.trimmed().isEmpty())
        return QStringLiteral("Nothing matches your search");
    return QStringLiteral("No journal entries yet");
}

QString JournalScreenState::emptyText() const
{
    if (!loadedEntries.isEmpty() && !queryText.trimmed().isEmpty())
        return QStringLiteral("Try other words, or clear the search to see every entry.");
    return QStringLiteral("Start your first reflection today ✨");
}

void JournalScreenState::setNotebookBusy(bool value)
{
    if (value == notebookBusyFlag)
        return;
    notebookBusyFlag = value;
    emit notebookBusyChanged();
}

void JournalScreenState::setQuery(const QString &value)
{
    if (value == queryText)
        return;
    queryText = value;
    emit queryChanged();
    // Every change of the query filters the list again.
    refreshVisible();
}

void JournalScreenState::setSelected(std::optional<QString> name)
{
    if (name == selected)
        return;
    selected = std::move(name);
    emit selectedNotebookChanged();
    refreshVisible();
}

void JournalScreenState::selectNotebook(const QString &name)
{
    // An empty name clears the notebook filter.
    setSelected(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

void JournalScreenState::clearNotebook()
{
    setSelected(std::nullopt);
}

void JournalScreenState::openEditor()
{
    // A new entry starts in the notebook currently selected, if there is one.
    QVariantMap properties;
    if (selected)
        properties.insert(folderKey, *selected);
    runEditor(properties);
}

void JournalScreenState::editEntry(int visibleIndex)
{
    // The index counts the visible rows, not the loaded ones; an index out of range does nothing.
    if (visibleIndex < 0 || visibleIndex >= shownEntries.rowCount())
        return;
    const JournalListEntry &entry = shownEntries.entries()[visibleIndex];
    QVariantMap properties{{QStringLiteral("entryId"), entry.id},
                           {QStringLiteral("title"), entry.title},
                           {QStringLiteral("content"), entry.content},
                           {QStringLiteral("category"),
                            entry.category.isNull() ? QStringLiteral("Reflection") : entry.category}};
    if (entry.folder)
        properties.insert(folderKey, *entry.folder);
    runEditor(properties);
}

QCoro::Task<void> JournalScreenState::runEditor(QVariantMap properties)
{
    StillShown shown(this);
    // Plain locals only in co_await expressions: g++ 12 can destroy their temporaries twice.
    const QString page = QStringLiteral("JournalEditor");
    const QVariant result = co_await Navigator::instance()->push(page, properties);
    // Only an editor result of exactly true counts as saved. The list is reloaded before the
    // message, so the saved entry is already shown when it appears.
    if (!shown || result != QVariant(true))
        co_return;
    co_await runLoad();
    if (shown)
        emit message(QStringLiteral("Journal saved."), messageMs);
}

void JournalScreenState::deleteEntry(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= shownEntries.rowCount())
        return;
    runDelete(shownEntries.entries()[visibleIndex].id);
}

QCoro::Task<void> JournalScreenState::runDelete(QString id)
{
    StillShown shown(this);
    // Dialog specs are built outside the co_await: g++ 12 miscompiles brace-initialised temporaries inside
    // one.
    const QVariantMap spec{
        {QStringLiteral("kind"), QStringLiteral("confirm")},
        {QStringLiteral("title"), QStringLiteral("Delete journal?")},
        {QStringLiteral("text"), QStringLiteral("This journal entry will be permanently deleted.")}};
    const QVariant confirmed = co_await showDialog(spec);
    if (!shown || confirmed != QVariant(true))
        co_return;
    // After confirmation the dialog stays busy; this closes it on every exit, including a failure.
    // endDialog does nothing when the dialog is already closed.
    const auto closeDialogAfter = qScopeGuard([&] {
        if (shown)
            endDialog();
    });
    try {
        co_await JournalService::deleteJournal(id);
        if (!shown)
            co_return;
        // The dialog closes as soon as the delete succeeds, without waiting for the reload.
        endDialog();
        co_await runLoad();
    } catch (const std::exception &failure) {
        if (!shown)
            co_return;
        qDebug().noquote() << "JOURNAL DELETE ERROR: " + errorText(failure);
        emit message(QStringLiteral("Could not delete this entry. Please try again."), messageMs);
    }
}

void JournalScreenState::editNotebook(const QVariant &name)
{
    if (notebookBusyFlag)
        return;
    // A name that is missing, null or empty means creating a new notebook rather than renaming
    // one.
    const QString given = name.isValid() && !name.isNull() ? name.toString() : QString();
    runEditNotebook(given.isEmpty() ? std::nullopt : std::optional<QString>(given));
}

QCoro::Task<void> JournalScreenState::runEditNotebook(std::optional<QString> name)
{
    StillShown shown(this);
    const QVariantMap spec{
        {QStringLiteral("kind"), QStringLiteral("name")},
        {QStringLiteral("title"), name ? QStringLiteral("Rename notebook") : QStringLiteral("New notebook")},
        {QStringLiteral("name"), name.value_or(QString())}};
    const QVariant result = co_await showDialog(spec);
    // An invalid or null result is a cancelled dialog.
    if (!shown || !result.isValid() || result.isNull())
        co_return;
    const auto closeDialogAfter = qScopeGuard([&] {
        if (shown)
            endDialog();
    });
    const QString newName = result.toString();
    const QString oldName = name.value_or(QString());
    // An unchanged name needs no request; the guard still closes the dialog.
    if (newName == oldName)
        co_return;
    // Checked again because another notebook action may have started while this dialog was open.
    if (notebookBusyFlag)
        co_return;
    setNotebookBusy(true);
    try {
        if (name)
            co_await NotebookService::rename(oldName, newName);
        else
            co_await NotebookService::create(newName);
        if (!shown)
            co_return;
        endDialog();
        // The new name is selected before the reload, so the list comes back filtered to it.
        setSelected(newName);
        co_await runLoad();
    } catch (const std::exception &failure) {
        if (!shown)
            co_return;
        qDebug().noquote() << "NOTEBOOK SAVE ERROR: " + errorText(failure);
        emit message(QStringLiteral("Could not save this notebook. Check the name is unique and try again."),
                     messageMs);
    }
    // The busy flag is cleared after both success and failure, unless the screen is gone.
    if (shown)
        setNotebookBusy(false);
}

void JournalScreenState::deleteNotebook(const QString &name)
{
    if (notebookBusyFlag)
        return;
    runDeleteNotebook(name);
}

QCoro::Task<void> JournalScreenState::runDeleteNotebook(QString name)
{
    StillShown shown(this);
    // Only rows that store this exact folder count; rows without a folder do not match even when
    // they are grouped under the default name.
    const bool holdsEntries =
        std::any_of(loadedEntries.cbegin(), loadedEntries.cend(),
                    [&](const JournalListEntry &entry) { return entry.folder == name; });
    if (holdsEntries) {
        emit message(QStringLiteral("Move entries to another notebook before deleting this one."), messageMs);
        co_return;
    }
    const QVariantMap spec{{QStringLiteral("kind"), QStringLiteral("confirm")},
                           {QStringLiteral("title"), QStringLiteral("Delete empty notebook?")},
                           {QStringLiteral("text"), name}};
    const QVariant confirmed = co_await showDialog(spec);
    if (!shown || confirmed != QVariant(true))
        co_return;
    const auto closeDialogAfter = qScopeGuard([&] {
        if (shown)
            endDialog();
    });
    if (notebookBusyFlag)
        co_return;
    setNotebookBusy(true);
    try {
        co_await NotebookService::deleteEmpty(name);
        if (!shown)
            co_return;
        endDialog();
        setSelected(std::nullopt);
        co_await runLoad();
    } catch (const std::exception &failure) {
        if (!shown)
            co_return;
        qDebug().noquote() << "NOTEBOOK DELETE ERROR: " + errorText(failure);
        emit message(
            QStringLiteral("Could not delete this notebook. It may contain entries from another device."),
            messageMs);
    }
    if (shown)
        setNotebookBusy(false);
}

QCoro::Task<QVariant> JournalScreenState::showDialog(QVariantMap spec)
{
    if (!dialogSpec.isEmpty())
        closeDialog(); // one dialog at a time: a new one dismisses the old
    dialogSpec = std::move(spec);
    emit dialogChanged();
    // Resolves with whatever value closeDialog passes on.
    co_return co_await qCoro(this, &JournalScreenState::dialogClosed);
}

void JournalScreenState::closeDialog(const QVariant &result)
{
    // A busy dialog ignores further closes, so its waiter is resumed only once.
    if (dialogSpec.isEmpty() || dialogBusyFlag)
        return;
    // Any value other than invalid, null or false goes ahead: a name such as "Work" keeps the
    // dialog shown as busy until endDialog, while false clears it at once.
    const bool goAhead = result.isValid() && !result.isNull() && result != QVariant(false);
    if (goAhead)
        dialogBusyFlag = true;
    else
        dialogSpec.clear();
    emit dialogChanged();
    emit dialogClosed(result);
}

void JournalScreenState::endDialog()
{
    // Only a busy dialog, which has already given its result, is ended here.
    if (!dialogBusyFlag)
        return;
    dialogBusyFlag = false;
    dialogSpec.clear();
    emit dialogChanged();
}

bool JournalScreenState::submitNotebookName(const QString &text)
{
    // The name is trimmed and cut to 60 characters; a blank name returns false and leaves the
    // dialog open.
    const QString name = cutToCharacters(text.trimmed(), 60);
    if (name.isEmpty())
        return false;
    closeDialog(name);
    return true;
}

} // namespace veloria
