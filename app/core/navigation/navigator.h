#pragma once
// The page stack. Screen states navigate through it (so tests see navigation without a window) and the
// QML NavigatorView follows it. A page is named by its QML type in the Veloria module ("JournalEditor").
//
//     auto saved = co_await Navigator::instance()->push(QStringLiteral("JournalEditor"), {{"entryId", id}});
//
// push() completes with the value given to pop() when that page leaves the stack, or with no value when it
// is replaced or removed by replaceAll().

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace veloria {

namespace detail {
const QHash<QString, QString> &pageFiles();
}

class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QString currentPage READ currentPage NOTIFY stackChanged)

public:
    // Tests make their own; the app uses instance(). Not default-constructible, so QML takes the singleton
    // from create() rather than making a second navigator.
    explicit Navigator(QObject *parent);
    ~Navigator() override;

    // The app's navigator; also the QML singleton.
    static Navigator *instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    QCoro::Task<QVariant> push(const QString &page, const QVariantMap &properties = {});
    // push() for QML and callers that do not wait for the result.
    Q_INVOKABLE void open(const QString &page, const QVariantMap &properties = {});
    // Removes the top page, completing its push() with result. The last page is never popped.
    Q_INVOKABLE void pop(const QVariant &result = {});
    // Puts page in place of the top page.
    Q_INVOKABLE void replace(const QString &page, const QVariantMap &properties = {});
    // Makes page the only page.
    Q_INVOKABLE void replaceAll(const QString &page, const QVariantMap &properties = {});

    int depth() const { return int(entries_.size()); }
    QString currentPage() const;
    QStringList pages() const;
    QVariantMap properties(int index) const;

    // The QML file of a page, or an empty URL for an unknown name.
    Q_INVOKABLE QUrl pageUrl(const QString &page) const;
    // The stack as the view builds it when it appears: [{url, properties}], bottom first.
    Q_INVOKABLE QVariantList entries() const;

signals:
    void pushed(const QUrl &url, const QVariantMap &properties);
    void popped();
    void replaced(const QUrl &url, const QVariantMap &properties);
    void replacedAll(const QUrl &url, const QVariantMap &properties);
    void stackChanged();

private:
    struct Result
    {
        bool done = false;
        QVariant value;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter
    {
        std::shared_ptr<Result> result;
        bool await_ready() const noexcept { return result->done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { result->waiter = waiter; }
        QVariant await_resume() const { return result->value; }
    };
    struct Entry
    {
        QString page;
        QVariantMap properties;
        std::shared_ptr<Result> result;
    };

    bool known(const QString &page) const;
    void complete(const std::shared_ptr<Result> &result, const QVariant &value);

    std::vector<Entry> entries_;
};

} // namespace veloria
