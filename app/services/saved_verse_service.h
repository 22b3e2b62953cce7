#pragma once
// Saved verses: the backend table saved_verses plus a per-user device cache, so saving and removing work
// offline and reach the backend on the next load.

#include "models/saved_verse_model.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace veloria {

class SavedVerseService
{
public:
    // Newest first. Uploads the cache and replays removals first; the cache when the backend is out of reach.
    static QCoro::Task<QList<SavedVerseModel>> loadSavedVerses();
    // Puts the verse at the front of the cache and upserts it; a new verse records "saved_verse" activity.
    static QCoro::Task<void> saveVerse(SavedVerseModel verse);
    // Drops the verse from the cache and the backend, or remembers the removal for the next load.
    static QCoro::Task<void> deleteVerse(QString id);

private:
    static QString requireUser();
    static QList<SavedVerseModel> readCache(const QString &userId);
    static void writeCache(const QString &userId, const QList<SavedVerseModel> &verses);
};

} // namespace veloria
