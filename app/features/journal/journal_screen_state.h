#pragma once
// The Journal tab: the user's entries newest first, a notebook filter with the notebook actions, a search,
// and the way into the editor. Reloads on every JournalService::changes.

#include "journal_entry_list_model.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

// Rows prepared once per load for the search: the lowered text of each searched field.
class JournalSearchIndex
{
public:
    void reset(const QList<JournalListEntry> &entries);
    // Indexes of the rows to show, in load order. query is taken trimmed and lowered; a row matches the
    // notebook when its folder ("My Notebook" when missing) equals it exactly. Typing on narrows the last
    // answer instead of reading every row again.
    QList<qsizetype> visible(const QString &query, const std::optional<QString> &notebook);

private:
    struct Row
    {
        QString folder;
        // Title, content, category and folder where present, lowered, as UTF-8 (half the memory of the
        // text for the languages most entries are in; a UTF-8 needle matches only at character starts),
        // separated by NUL, which no typed query holds.
        QByteArray lowered;
    };
    QList<Row> rows;
    // The last answer and what it was for.
    QString lastQuery;
    std::optional<QString> lastNotebook;
    std::optional<QList<qsizetype>> last;
};

class JournalScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The newest entries are shown while the rest are still being read.
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingChanged)
    // The cards shown: the loaded entries that pass the notebook filter and the search.
    Q_PROPERTY(JournalEntryListModel *entries READ entries CONSTANT)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY visibleJournalsChanged)
    // What the empty list says: nothing written yet, or nothing matching the search.
    Q_PROPERTY(QString emptyHeading READ emptyHeading NOTIFY visibleJournalsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY visibleJournalsChanged)
    // The notebook rows and the notebooks the loaded entries carry, Z before A.
    Q_PROPERTY(QStringList notebooks READ notebooks NOTIFY journalsChanged)
    // A notebook create, rename or delete is running; the notebook actions wait for it.
    Q_PROPERTY(bool notebookBusy READ notebookBusy NOTIFY notebookBusyChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool notebookSelected READ notebookSelected NOTIFY selectedNotebookChanged)
    Q_PROPERTY(QString selectedNotebook READ selectedNotebook NOTIFY selectedNotebookChanged)
    // The dialog the view shows: {kind, title, text, name}; empty when none. kind is "confirm" or "name".
    Q_PROPERTY(QVariantMap dialog READ dialog NOTIFY dialogChanged)
    // The dialog's answer is being stored: the dialog stays open and takes no further answer until then.
    Q_PROPERTY(bool dialogBusy READ dialogBusy NOTIFY dialogChanged)

public:
    explicit JournalScreenState(QObject *parent = nullptr);

    // The notebook rows and the notebooks the loaded entries carry, Z before A.
    static QStringList mergedNotebooks(const QStringList &rows, const QList<JournalListEntry> &entries);

    Q_INVOKABLE void load();
    Q_INVOKABLE void openEditor();
    // The card actions of the visible row at index.
    Q_INVOKABLE void editEntry(int index);
    Q_INVOKABLE void deleteEntry(int index);
    // An empty name selects all notebooks.
    Q_INVOKABLE void selectNotebook(const QString &name);
    Q_INVOKABLE void clearNotebook();
    // A new notebook when name is undefined or empty, else a rename.
    Q_INVOKABLE void editNotebook(const QVariant &name = {});
    Q_INVOKABLE void deleteNotebook(const QString &name);
    // The open dialog's answer (true/false for a confirmation, a name or nothing for the naming). A "no"
    // closes it; a "yes" keeps it open and busy while the action runs.
    Q_INVOKABLE void closeDialog(const QVariant &result = {});
    // The naming dialog's Save: closes with the trimmed name, or does nothing when that is empty.
    Q_INVOKABLE bool submitNotebookName(const QString &text);

    // The newest entries read first, so the tab shows its cards before a long history has arrived.
    static constexpr int firstPageSize = 50;
    // Rows per read of the rest of the history.
    static constexpr int historyPageSize = 1000;

    bool loading() const { return loadingFlag; }
    bool loadingMore() const { return loadingMoreFlag; }
    // The loaded entries as maps (id, title, content, category, folder, created_at), for C++ callers; QML
    // reads the entries model.
    QVariantList journals() const;
    JournalEntryListModel *entries() { return &shownEntries; }
    int visibleCount() const { return shownEntries.rowCount(); }
    // The shown rows as maps (id, title, category, content, createdAt), for callers outside QML.
    QVariantList visibleJournals() const;
    QString emptyHeading() const;
    QString emptyText() const;
    bool notebookBusy() const { return notebookBusyFlag; }
    QStringList notebooks() const { return notebookNames; }
    QString query() const { return queryText; }
    void setQuery(const QString &value);
    bool notebookSelected() const { return selected.has_value(); }
    QString selectedNotebook() const { return selected.value_or(QString()); }
    QVariantMap dialog() const { return dialogSpec; }
    bool dialogBusy() const { return dialogBusyFlag; }

signals:
    void loadingChanged();
    void journalsChanged();
    void visibleJournalsChanged();
    void queryChanged();
    void selectedNotebookChanged();
    void dialogChanged();
    void notebookBusyChanged();
    // A reload replaces the cards: the view keeps its scroll position across it (a search starts at the top).
    void entriesAboutToReload();
    void entriesReloaded();
    void dialogClosed(const QVariant &result);
    void message(const QString &text, int durationMs);

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runEditor(QVariantMap properties);
    QCoro::Task<void> runDelete(QString id);
    QCoro::Task<void> runEditNotebook(std::optional<QString> name);
    QCoro::Task<void> runDeleteNotebook(QString name);
    QCoro::Task<QVariant> showDialog(QVariantMap spec);
    // Closes the dialog whose answer was being stored.
    void endDialog();
    void setLoading(bool value, bool more = false);
    void takeLoaded(QList<JournalListEntry> entries, const QStringList &notebookRows);
    void setSelected(std::optional<QString> name);
    void refreshVisible();
    void setNotebookBusy(bool value);

    bool loadingFlag = true;
    // A load runs; its reads have left; another was asked for since.
    bool loadRunning = false;
    bool readsSent = false;
    bool loadAgain = false;
    bool loadingMoreFlag = false;
    QList<JournalListEntry> loadedEntries;
    JournalEntryListModel shownEntries;
    QStringList notebookNames;
    bool notebookBusyFlag = false;
    JournalSearchIndex index;
    QString queryText;
    std::optional<QString> selected;
    QVariantMap dialogSpec;
    bool dialogBusyFlag = false;
};

} // namespace veloria
