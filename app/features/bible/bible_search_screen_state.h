#pragma once
// The Bible section: look-up by reference or topic, the result with note and highlight, saved verses with
// their filters, and the switch to the faith progress view.

#include "core/keyed_list_model.h"
#include "models/saved_verse_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace veloria {

class BibleSearchScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString searchText MEMBER searchText NOTIFY changed)
    Q_PROPERTY(QString noteText MEMBER noteText NOTIFY changed)
    Q_PROPERTY(QString verseText READ verseText NOTIFY changed)
    Q_PROPERTY(QString currentReference READ currentReference NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool highlight MEMBER highlight NOTIFY changed)
    Q_PROPERTY(QString savedFilter READ savedFilter WRITE setSavedFilter NOTIFY changed)
    Q_PROPERTY(int view MEMBER view NOTIFY changed)
    Q_PROPERTY(int savedCount READ savedCount NOTIFY changed)
    // The saved verses the filter lets through, as rows for a list view.
    Q_PROPERTY(veloria::KeyedListModel *savedModel READ savedModel CONSTANT)
    // A removal is on its way; another one waits until it is done.
    Q_PROPERTY(bool removing READ removing NOTIFY removingChanged)
    Q_PROPERTY(QVariantList topics READ topics CONSTANT)

public:
    explicit BibleSearchScreenState(QObject *parent = nullptr);

    struct Topic
    {
        QString label;
        QString reference;
    };
    static const QList<Topic> &topicTable();
    // The verses the filter ("all", "highlights", "notes") lets through, in list order.
    static QList<SavedVerseModel> filtered(const QList<SavedVerseModel> &verses, const QString &filter);

    const QString &verseText() const { return verse; }
    const QString &currentReference() const { return reference; }
    QString errorMessage() const { return error; }
    bool loading() const { return isLoading; }
    bool saving() const { return isSaving; }
    // A look-up that has not answered by then counts as failed, so the search can be repeated.
    static constexpr std::chrono::milliseconds lookupLimit{10000};
    const QString &savedFilter() const { return filter; }
    void setSavedFilter(const QString &value);
    int savedCount() const { return int(saved.size()); }
    const QList<SavedVerseModel> &savedVerses() const { return saved; }
    QVariantList shownVerses() const;
    KeyedListModel *savedModel() { return &savedRows; }
    bool removing() const { return isRemoving; }
    QVariantList topics() const;

    QCoro::Task<void> loadSavedVerses();
    QCoro::Task<void> search(QString referenceOverride = {});
    QCoro::Task<void> saveCurrentVerse();
    QCoro::Task<void> deleteSavedVerse(QString id);
    QCoro::Task<void> openJournal();

    Q_INVOKABLE void reload() { loadSavedVerses(); }
    Q_INVOKABLE void runSearch() { search(); }
    Q_INVOKABLE void searchTopic(int index);
    Q_INVOKABLE void save() { saveCurrentVerse(); }
    // Called once the confirmation dialog said "Remove".
    Q_INVOKABLE void remove(const QString &id) { deleteSavedVerse(id); }
    Q_INVOKABLE void journal() { openJournal(); }

    void classBegin() override {}
    void componentComplete() override { loadSavedVerses(); }

signals:
    void changed();
    void message(const QString &text, int durationMs);
    // The keyboard focus should leave the search field.
    void releaseFocus();
    // Every finished search and load, for tests.
    void searched();
    void savedLoaded();
    void removingChanged();

private:
    QString searchText, noteText, verse, reference, error, filter = QStringLiteral("all");
    bool isLoading = false, highlight = false;
    bool isSaving = false;
    int view = 0;
    QList<SavedVerseModel> saved;
    KeyedListModel savedRows;
    bool isRemoving = false;

    void showSaved() { savedRows.setRows(shownVerses()); }
};

} // namespace veloria
