#pragma once
// The Profile section: the user's card, counts, own posts, saved verses and notes, gathered from the
// services on every load.

#include "core/keyed_list_model.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class SavedVerseModel;

class ProfileScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString bio READ bio NOTIFY changed)
    Q_PROPERTY(QString favouriteVerse READ favouriteVerse NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    // Post cards' maps, newest first.
    Q_PROPERTY(QVariantList posts READ posts NOTIFY changed)
    Q_PROPERTY(int journalCount READ journalCount NOTIFY changed)
    // {id, reference, verseText, note, isHighlighted}, newest first; notes are those with a non-empty note.
    Q_PROPERTY(QVariantList savedVerses READ savedVerses NOTIFY changed)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY changed)
    // The rows the page lists under its top part, updated in place on reloads: the post cards (Activity
    // tab), and the saved verses followed by the "Bible Notes" title and the notes (Saved tab), each row
    // with a "kind" of "verse", "notesTitle", "notesEmpty" or "note".
    Q_PROPERTY(veloria::KeyedListModel *postsModel READ postsModel CONSTANT)
    Q_PROPERTY(veloria::KeyedListModel *savedModel READ savedModel CONSTANT)

public:
    static const QString loadError;

    explicit ProfileScreenState(QObject *parent = nullptr);

    bool loading() const { return busy; }
    QString errorText() const { return error; }
    int selectedTab() const { return tab; }
    void setSelectedTab(int value);
    QString displayName() const;
    QString email() const;
    QString bio() const { return bioFor(profile); }
    QString favouriteVerse() const;
    QString avatarUrl() const;
    QString avatarLetter() const { return letterFor(displayName()); }
    bool hasProfile() const { return profile.has_value(); }
    QVariantList posts() const { return postList; }
    int journalCount() const { return journals; }
    QVariantList savedVerses() const { return saved; }
    QVariantList notes() const;
    KeyedListModel *postsModel() { return &postRows; }
    KeyedListModel *savedModel() { return &savedRows; }

    // Runs when the state is created (from the view) and on every refresh.
    Q_INVOKABLE void loadProfile() { runLoadProfile(); }
    QCoro::Task<void> runLoadProfile();
    // Opens the editor; a true result (saved) reloads.
    Q_INVOKABLE void editProfile() { runEditProfile(); }
    QCoro::Task<void> runEditProfile();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openStudyArchives();

    // The profile's bio; the default bio when the row or its key is missing (an empty text stays empty).
    static QString bioFor(const std::optional<QJsonObject> &profile);
    // What a saved-verse card shows.
    static QVariantMap verseView(const SavedVerseModel &verse);
    // The name's first character in upper case; "?" for an empty name.
    static QString letterFor(const QString &name);

signals:
    void changed();
    void selectedTabChanged();

private:
    void fillModels();

    std::optional<QJsonObject> profile;
    KeyedListModel postRows;
    KeyedListModel savedRows;
    QVariantList postList;
    QVariantList saved;
    int journals = 0;
    QString error;
    int tab = 0;
    bool busy = true;
};

} // namespace veloria
