#pragma once
// The Bible translations the stack serves, from SWORD modules, answering look-ups in the public look-up
// service's JSON form.
// SWORD is not thread-safe: every use of it happens under one mutex. Each book is read and cleaned once,
// on first use (or by loadAll), and then served from memory, so later look-ups only copy text.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace veloria::server {

struct BibleTranslation
{
    const char *id;      // as asked for with ?translation= and answered in "translation_id"
    const char *module;  // the SWORD module
    const char *package; // the Debian package that installs it
    const char *name;
    const char *note;
};

class BibleLibrary
{
public:
    // Every translation served; the first is the default.
    static const QList<BibleTranslation> &translations();
    // The process-wide library of a translation by id (any case; empty: the default), or none when no
    // translation has that id.
    static BibleLibrary *forTranslation(QStringView id);

    explicit BibleLibrary(const BibleTranslation &translation);
    ~BibleLibrary();
    BibleLibrary(const BibleLibrary &) = delete;
    BibleLibrary &operator=(const BibleLibrary &) = delete;

    bool isAvailable() const;
    const BibleTranslation &translation() const;

    // Reads every book now rather than on its first look-up; startLoadingAll does it on a thread of its own.
    void loadAll();
    void startLoadingAll();

    // {"reference", "verses": [{"book_id", "book_name", "chapter", "verse", "text"}], "text",
    //  "translation_id", "translation_name", "translation_note"}, or nothing when the reference names no
    //  verse.
    std::optional<QJsonObject> lookup(const QString &reference);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace veloria::server
