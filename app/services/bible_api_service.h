#pragma once
// Verse look-up by reference through the Bible service (base address: the VELORIA_BIBLE_URL build setting,
// with the local stack its "bible_url"), in the translation chosen on this device.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class BibleService
{
public:
    // The verse text; none on any failure (status other than 200, network, no JSON object, no text).
    static QCoro::Task<std::optional<QString>> searchVerse(QString reference);
    // base + "/" + the trimmed reference encoded as one URI component + "?translation=" + the chosen one.
    static QUrl requestUrl(const QUrl &base, const QString &reference);

    // The translation look-ups ask for: "kjv" (the default) or "web", kept on the device under
    // "bible_translation". An unknown stored value reads as the default.
    static QString translation();
    // Unknown ids are refused with a StateError; a failed store throws its error.
    static void setTranslation(const QString &id);
    // What verse texts are labelled with: "KJV" or "WEB".
    static QString translationLabel();
    static QStringList translations();
};

} // namespace veloria
