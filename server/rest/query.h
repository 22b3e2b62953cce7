#pragma once
// The data API's query language, parsed into plain structures. Nothing here knows SQL or the catalog;
// names are checked later, when the SQL is built.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace veloria::server::rest {

struct SelectItem
{
    enum Kind
    {
        Star,
        Field,
        Embed
    };
    Kind kind = Field;
    QString name;       // column or related table
    QString alias;      // output key; empty means name
    QString cast;       // Field only: a plain type name
    QString hint;       // Embed only: foreign key name or column that picks the relationship
    bool inner = false; // Embed only: keep only parent rows that have a match
    QList<SelectItem> children;
    QString key() const { return alias.isEmpty() ? name : alias; }
    static SelectItem star()
    {
        SelectItem s;
        s.kind = Star;
        s.name = QStringLiteral("*");
        return s;
    }
};

struct Condition
{
    enum Kind
    {
        Leaf,
        And,
        Or
    };
    Kind kind = And;
    bool negated = false;
    QString column;            // Leaf
    QString op;                // Leaf: eq neq lt lte gt gte like ilike match imatch is in cs cd ov
    QString value;             // Leaf (not "in")
    QStringList values;        // Leaf "in"
    QList<Condition> children; // And / Or
};

struct OrderTerm
{
    enum Nulls
    {
        Default,
        First,
        Last
    };
    QString column;
    bool descending = false;
    Nulls nulls = Default;
};

constexpr qint64 maxRowCount = 1'000'000'000'000'000;
constexpr int maxEmbedDepth = 5; // "a(b(c(d(e(...)))))" is the deepest select accepted

// Filters, order and window of one embedded resource ("comments.order=created_at.desc").
struct EmbedQuery
{
    Condition where; // And of every filter
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    qint64 offset = 0;
};

struct Query
{
    QList<SelectItem> select; // empty: not given
    bool hasSelect = false;
    Condition where; // And of every filter
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    qint64 offset = 0;
    QStringList onConflict;
    std::optional<QStringList> columns;
    // By the embed's path of output keys, "profiles" or "posts.comments".
    QMap<QString, EmbedQuery> embedded;
};

// The query string (still percent-encoded) as name/value pairs in order; '+' is a space.
QList<std::pair<QString, QString>> decodeQueryString(const QByteArray &raw);

// Each of these throws ApiError (400, PGRST100) on malformed input.
Query parseQuery(const QByteArray &rawQuery);
// One name=value pair of the query string into q: select, order, limit, offset, on_conflict, columns, a
// logic tree or a filter, each on the main table or, prefixed with an embed's path, on that embed.
void applyQueryParameter(Query &q, const QString &key, const QString &value);
QList<SelectItem> parseSelect(const QString &text);
Condition parseFilter(const QString &column, const QString &value);
Condition parseLogic(const QString &key, const QString &value); // key: or, and, not.or, not.and
QList<OrderTerm> parseOrder(const QString &text);
QStringList parseColumnList(const QString &what, const QString &text);

} // namespace veloria::server::rest
