#pragma once
// The device's key-value store: SQLite in WAL mode, one row per key, so a large value (an activity list, a
// Base64 photo) is written without rewriting unrelated keys. Keys are exact (case and spaces count). Each
// value keeps its type; reading a key as another type gives no value. Writes throw VeloriaError on failure.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace veloria {

class PreferenceStore
{
public:
    // The app's store: $XDG_DATA_HOME/veloria/preferences.sqlite, opened on first use.
    static PreferenceStore &instance();

    explicit PreferenceStore(const QString &path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);

    void remove(const QString &key);
    bool contains(const QString &key) const;
    // Counts this process's writes and removals of a key, so a reader can keep what it parsed from the
    // value until the key changes.
    quint64 revision(const QString &key) const { return revisions_.value(key); }
    QStringList keys() const;

    const QString &path() const { return path_; }

private:
    enum class Type : char
    {
        Text = 's',
        List = 'l',
        Bool = 'b',
        Int = 'i'
    };
    std::optional<QVariant> read(const QString &key, Type type) const;
    void write(const QString &key, Type type, const QVariant &value);

    QString path_;
    QString connection_;
    bool open_ = false;
    QHash<QString, quint64> revisions_;
};

} // namespace veloria
