#pragma once
// Verse look-up by reference through the Bible service (base address: the VELORIA_BIBLE_URL build setting,
// with the local stack its "bible_url").

#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class BibleService
{
public:
    // The verse text; none on any failure (status other than 200, network, no JSON object, no text).
    static QCoro::Task<std::optional<QString>> searchVerse(QString reference);
    // base + "/" + the trimmed reference encoded as one URI component.
    static QUrl requestUrl(const QUrl &base, const QString &reference);
};

} // namespace veloria
