/*
 * Gathers everything the Profile page shows. runLoadProfile awaits the profile row, then the
 * user's posts, the journal count and the saved verses. It publishes the row as soon as it arrives
 * and the remaining data all at once at the end, and then fillModels rebuilds both keyed list
 * models. The name, email and verse are read from the session user on each property read, while
 * the bio and avatar come from the stored row. Any change announced by ProfileService reloads the
 * page.
 */
#include "features/profile/profile_screen_state.h"

#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "features/community/post_card_state.h"
#include "features/profile/session_user.h"
#include "services/journal_service.h"
#include "services/profile_identity.h"
#include "services/profile_service.h"
#include "services/saved_verse_service.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace veloria {

const QString ProfileScreenState::loadError = u"Could not load your profile. Pull down to retry."_s;

ProfileScreenState::ProfileScreenState(QObject *parent) : QObject(parent)
{
    // An edit saved from Settings reloads this page as well as one saved from here.
    connect(&ProfileService::changes(), &Notifier::changed, this, [this] { loadProfile(); });
}

void ProfileScreenState::setSelectedTab(int value)
{
    // Only tabs 0 to 2 exist; out-of-range values are ignored without a signal.
    if (value == tab || value < 0 || value > 2)
        return;
    tab = value;
    emit selectedTabChanged();
}

QString ProfileScreenState::displayName() const
{
    const auto user = sessionUser();
    std::optional<QString> mail;
    std::optional<QJsonObject> metadata;
    if (user) {
        if (!user->email.isEmpty())
            mail = user->email;
        metadata = user->userMetadata;
    }
    // Uses the same inputs as the editor, so both pages show the same name.
    return ProfileIdentity::displayName(mail, metadata, profile);
}

QString ProfileScreenState::email() const
{
    const auto user = sessionUser();
    return user ? user->email : QString();
}

QString ProfileScreenState::favouriteVerse() const
{
    const auto user = sessionUser();
    // Empty when signed out or when the metadata has no favourite_verse.
    return user ? user->userMetadata.value(u"favourite_verse"_s).toString() : QString();
}

QString ProfileScreenState::avatarUrl() const
{
    return profile ? profile->value(u"avatar_url"_s).toString() : QString();
}

QVariantList ProfileScreenState::notes() const
{
    QVariantList result;
    for (const QVariant &verse : saved) {
        // A note made only of whitespace does not count.
        if (!verse.toMap().value(u"note"_s).toString().trimmed().isEmpty())
            result << verse;
    }
    return result;
}

void ProfileScreenState::fillModels()
{
    postRows.setRows(postList);
    QVariantList rows;
    for (const QVariant &verse : std::as_const(saved)) {
        QVariantMap row = verse.toMap();
        row.insert(u"kind"_s, u"verse"_s);
        rows << row;
    }
    // The title row always appears with a fixed id; the empty row appears only when no verse has a
    // note. For example, saved verses A (note "x") and B (no note) give the rows verse A, verse B,
    // notesTitle, and note "note-A".
    rows << QVariantMap{{u"id"_s, u"notesTitle"_s}, {u"kind"_s, u"notesTitle"_s}};
    const QVariantList withNotes = notes();
    if (withNotes.isEmpty())
        rows << QVariantMap{{u"id"_s, u"notesEmpty"_s}, {u"kind"_s, u"notesEmpty"_s}};
    for (const QVariant &verse : withNotes) {
        QVariantMap row = verse.toMap();
        // A verse shows twice (as a verse and as a note): the note row needs a key of its own.
        row.insert(u"id"_s, u"note-"_s + row.value(u"id"_s).toString());
        row.insert(u"kind"_s, u"note"_s);
        rows << row;
    }
    savedRows.setRows(rows);
}

QVariantMap ProfileScreenState::verseView(const SavedVerseModel &verse)
{
    return {{u"id"_s, verse.id()},
            {u"reference"_s, verse.reference()},
            {u"verseText"_s, verse.verseText()},
            {u"note"_s, verse.note()},
            {u"isHighlighted"_s, verse.isHighlighted()}};
}

QString ProfileScreenState::bioFor(const std::optional<QJsonObject> &profile)
{
    // A missing row, a missing key or a null value all give the default bio; an empty string is
    // returned as empty.
    if (!profile || !profile->contains(u"bio"_s) || profile->value(u"bio"_s).isNull())
        return ProfileService::defaultBio;
    return profile->value(u"bio"_s).toString();
}

QString ProfileScreenState::letterFor(const QString &name)
{
    // For example, "ruth" gives "R".
    return name.isEmpty() ? u"?"_s : name.left(1).toUpper();
}

QCoro::Task<void> ProfileScreenState::runLoadProfile()
{
    StillShown shown(this);
    // busy starts true and is raised again here, so each reload shows the loading state.
    busy = true;
    emit changed();
    try {
        auto row = co_await ProfileService::getProfile();
        if (!shown)
            co_return;
        // The row is published before the other data loads, so the name, bio and avatar appear
        // early.
        profile = row;
        emit changed();
        QVariantList posts;
        // Posts are fetched only when a row exists, using that row's id.
        if (row) {
            const auto own = co_await ProfileService::getUserPosts(row->value(u"id"_s).toString());
            for (const PostModel &post : own)
                posts << PostCardState::postView(post);
        }
        const int journalTotal = co_await JournalService::countJournals();
        QVariantList verses;
        // Awaited into a local first: g++ 12 mishandles a co_await inside a range-for's initialiser.
        const QList<SavedVerseModel> savedVerses = co_await SavedVerseService::loadSavedVerses();
        for (const SavedVerseModel &verse : savedVerses)
            verses << verseView(verse);
        // Checked again because three more awaits happened since the last check.
        if (!shown)
            co_return;
        // All lists are replaced together, and the error is cleared only after a full success.
        error.clear();
        saved = verses;
        postList = posts;
        journals = journalTotal;
        busy = false;
        fillModels();
        emit changed();
    } catch (const std::exception &failure) {
        qDebug().noquote() << u"PROFILE LOAD ERROR: "_s + veloria::errorText(failure);
        if (!shown)
            co_return;
        // On failure the earlier posts, verses and count remain; the profile may already be
        // replaced if the failure came after the first await.
        busy = false;
        error = loadError;
        emit changed();
    }
}

QCoro::Task<void> ProfileScreenState::runEditProfile()
{
    QVariantMap properties;
    // The editor gets the row as a map, or an empty map when there is no profile.
    properties.insert(u"profile"_s, profile ? profile->toVariantMap() : QVariantMap());
    // A successful save raises ProfileService::changes, which reloads this page.
    co_await Navigator::instance()->push(u"EditProfileScreen"_s, properties);
}

void ProfileScreenState::openSettings()
{
    Navigator::instance()->open(u"SettingsScreen"_s);
}

void ProfileScreenState::openStudyArchives()
{
    Navigator::instance()->open(u"WordFocusHistory"_s);
}

} // namespace veloria
