#pragma once
// The World English Bible from SWORD, answering look-ups in the public look-up service's JSON form.
// SWORD is not thread-safe: every use of it happens under one mutex. Each book is read and cleaned once,
// on first use (or by loadAll), and then served from memory, so later look-ups only copy text.

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

namespace veloria::server {

class BibleLibrary
{
public:
    // The process-wide library over the installed module.
    static BibleLibrary &instance();

    explicit BibleLibrary(const QString &moduleName = QStringLiteral("engWEB2015eb"));
    ~BibleLibrary();
    BibleLibrary(const BibleLibrary &) = delete;
    BibleLibrary &operator=(const BibleLibrary &) = delete;

    bool isAvailable() const;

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
