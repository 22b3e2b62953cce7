/*
 * Keeps the page stack as a vector of entries, each holding a page name, its properties and a
 * shared result that a push() coroutine awaits. Every change emits a specific signal for the view
 * and then stackChanged(). Only after that are the results of departed pages completed, so
 * awaiting code resumes after the stack is already updated. A result completes at most once, and
 * its waiter resumes on a later event-loop turn.
 */
#include "core/navigation/navigator.h"

#include <QJSEngine>
#include <QTimer>

namespace veloria {

Navigator::Navigator(QObject *parent) : QObject(parent) {}

Navigator::~Navigator() = default;

Navigator *Navigator::instance()
{
    // Created on first use with no parent; create() hands this same object to QML.
    static Navigator *navigator = new Navigator(nullptr);
    return navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    // CppOwnership keeps the QML engine from deleting the shared navigator.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

bool Navigator::known(const QString &page) const
{
    // An unknown name is logged and refused. push() then yields an empty value, and replace() and
    // replaceAll() do nothing.
    if (detail::pageFiles().contains(page))
        return true;
    qWarning("Navigator: no page named %s", qPrintable(page));
    return false;
}

QUrl Navigator::pageUrl(const QString &page) const
{
    const auto found = detail::pageFiles().constFind(page);
    if (found == detail::pageFiles().constEnd())
        return {};
    return QUrl(QStringLiteral("qrc:/Veloria/") + *found);
}

void Navigator::complete(const std::shared_ptr<Result> &result, const QVariant &value)
{
    // A second completion of the same result is ignored, so the first value stays.
    if (!result || result->done)
        return;
    result->done = true;
    result->value = value;
    // Resume on the next turn of the event loop, after the stack and its view have settled.
    if (auto waiter = result->waiter)
        QTimer::singleShot(0, this, [waiter] { waiter.resume(); });
}

QCoro::Task<QVariant> Navigator::push(const QString &page, const QVariantMap &properties)
{
    if (!known(page))
        co_return QVariant();
    auto result = std::make_shared<Result>();
    entries_.push_back({page, properties, result});
    emit pushed(pageUrl(page), properties);
    emit stackChanged();
    // If the result is already done, await_ready() returns at once. Otherwise the coroutine waits
    // until complete() resumes it.
    co_return co_await Awaiter{result};
}

void Navigator::open(const QString &page, const QVariantMap &properties)
{
    push(page, properties);
}

void Navigator::pop(const QVariant &result)
{
    // Keeps the bottom page: popping a one-page or empty stack does nothing, and that page's
    // push() stays unfinished.
    if (entries_.size() <= 1)
        return;
    Entry top = std::move(entries_.back());
    entries_.pop_back();
    emit popped();
    emit stackChanged();
    complete(top.result, result);
}

void Navigator::replace(const QString &page, const QVariantMap &properties)
{
    if (!known(page))
        return;
    // On an empty stack, replace() acts as replaceAll().
    if (entries_.empty())
        return replaceAll(page, properties);
    Entry old = std::move(entries_.back());
    entries_.back() = {page, properties, std::make_shared<Result>()};
    emit replaced(pageUrl(page), properties);
    emit stackChanged();
    // The replaced page's push() completes with no value.
    complete(old.result, {});
}

void Navigator::replaceAll(const QString &page, const QVariantMap &properties)
{
    if (!known(page))
        return;
    std::vector<Entry> old = std::move(entries_);
    entries_.clear();
    entries_.push_back({page, properties, std::make_shared<Result>()});
    emit replacedAll(pageUrl(page), properties);
    emit stackChanged();
    // The old results are completed from the top of the old stack down.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        complete(it->result, {});
}

QString Navigator::currentPage() const
{
    return entries_.empty() ? QString() : entries_.back().page;
}

QStringList Navigator::pages() const
{
    QStringList pages;
    for (const auto &entry : entries_)
        pages.append(entry.page);
    return pages;
}

QVariantMap Navigator::properties(int index) const
{
    return index >= 0 && index < depth() ? entries_[index].properties : QVariantMap();
}

QVariantList Navigator::entries() const
{
    QVariantList list;
    for (const auto &entry : entries_)
        list.append(QVariantMap{{QStringLiteral("url"), pageUrl(entry.page)},
                                {QStringLiteral("properties"), entry.properties}});
    return list;
}

} // namespace veloria
