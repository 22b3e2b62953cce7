/*
 * Turns a request's raw query string into a Query. decodeQueryString splits and percent-decodes
 * the pairs, then applyQueryParameter routes each pair by key to the select, column-list, order,
 * count, logic-tree or single-filter parser. The parsers share a Cursor holding the text, a
 * position and a nesting depth. Each reports a problem by throwing a PGRST100 ApiError that names
 * the character position. Keys with a dotted prefix fill the embed of that path, which has its own
 * where, order, limit and offset.
 */
#include "query.h"

#include "api_error.h"

namespace veloria::server::rest {

namespace {

// Returns the value of one hex digit, in either case, or -1 for any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Performs form decoding: '+' becomes a space, and %XX with two hex digits becomes that byte. A
// '%' without two hex digits after it is kept, so "50%" stays "50%". The bytes are read as UTF-8
// only at the end, so a character written as several escapes decodes as one.
QString percentDecode(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

// A cursor over one parameter's text, for the small recursive-descent parsers below.
struct Cursor
{
    QString text;
    QString what; // "select parameter", "filter", ... for error messages
    qsizetype pos = 0;
    int depth = 0; // nesting of embeds or logic trees

    // Deeper nesting is refused: the parsers recurse, and the worker threads' stacks are finite.
    void enter()
    {
        if (++depth > 32)
            fail(QStringLiteral("nesting deeper than 32 levels"));
    }

    bool atEnd() const { return pos >= text.size(); }
    QChar peek(qsizetype ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : QChar(); }
    void skipSpaces()
    {
        while (!atEnd() && text[pos].isSpace())
            ++pos;
    }
    // Reports a 1-based position, so failing at pos 0 says "at character 1".
    [[noreturn]] void fail(const QString &details) const
    {
        throw parseError(what, text, QStringLiteral("%1 at character %2").arg(details).arg(pos + 1));
    }
    void expect(QChar c)
    {
        if (peek() != c)
            fail(atEnd() ? QStringLiteral("expected \"%1\" but the text ended").arg(c)
                         : QStringLiteral("unexpected \"%1\", expected \"%2\"").arg(peek()).arg(c));
        ++pos;
    }
    bool accept(const QString &s)
    {
        // Consumes the literal only when it matches at the cursor. Near the end, mid returns fewer
        // characters, so a partial prefix never matches.
        if (text.mid(pos, s.size()) != s)
            return false;
        pos += s.size();
        return true;
    }
    // A double-quoted string with backslash escapes; the cursor is on the opening quote.
    QString quoted()
    {
        QString out;
        ++pos;
        while (!atEnd() && peek() != u'"') {
            if (peek() == u'\\' && pos + 1 < text.size())
                ++pos;
            out += text[pos++];
        }
        expect(u'"');
        return out;
    }
    // A name: quoted, or a run of characters that cannot start another token.
    QString name(const QString &stops)
    {
        skipSpaces();
        if (peek() == u'"')
            return quoted();
        const qsizetype start = pos;
        // Stops at any stop character, then trims, so an unquoted name may hold inner spaces, such
        // as "first name" before a comma.
        while (!atEnd() && !stops.contains(peek()))
            ++pos;
        const QString n = text.mid(start, pos - start).trimmed();
        if (n.isEmpty())
            fail(atEnd() ? QStringLiteral("expected a name but the text ended")
                         : QStringLiteral("unexpected \"%1\", expected a name").arg(peek()));
        return n;
    }
};

// These characters end an unquoted name inside select. ':' ends a name both for an alias and for a
// cast.
const QString selectStops = QStringLiteral(",:!()\".*");

void parseSelectList(Cursor &c, QList<SelectItem> &out);

SelectItem parseSelectItem(Cursor &c)
{
    c.skipSpaces();
    SelectItem item;
    if (c.peek() == u'*') {
        ++c.pos;
        item.kind = SelectItem::Star;
        item.name = QStringLiteral("*");
        return item;
    }
    if (c.peek() == u'.')
        c.fail(QStringLiteral("spread embeds are not supported"));
    item.name = c.name(selectStops);
    c.skipSpaces();
    // A single ':' turns what was read into the alias and reads the real column, so "n:name" gives
    // alias n and name name. A "::" is left for the cast.
    if (c.peek() == u':' && c.peek(1) != u':') {
        ++c.pos;
        item.alias = item.name;
        item.name = c.name(selectStops);
        c.skipSpaces();
    }
    // A cast ends the item. It reads letters, digits and underscores, lower-cased, and must start
    // with a letter and be ASCII. So "::INT4" gives "int4", while "::4x" fails.
    if (c.accept(QStringLiteral("::"))) {
        // Only a plain type name: it is written into the SQL as is.
        const qsizetype start = c.pos;
        while (!c.atEnd() && (c.peek().isLetterOrNumber() || c.peek() == u'_'))
            ++c.pos;
        item.cast = c.text.mid(start, c.pos - start).toLower();
        if (item.cast.isEmpty() || !item.cast[0].isLetter() ||
            std::any_of(item.cast.begin(), item.cast.end(), [](QChar ch) { return ch.unicode() > 127; }))
            c.fail(QStringLiteral("expected a type name"));
        c.skipSpaces();
        return item;
    }
    // Each !word makes the item an embed. "inner" sets an inner join, "left" is the default and is
    // dropped, and any other word becomes the hint; a later hint replaces an earlier one.
    while (c.peek() == u'!') {
        ++c.pos;
        const QString hint = c.name(selectStops);
        if (hint == QLatin1String("inner"))
            item.inner = true;
        else if (hint != QLatin1String("left"))
            item.hint = hint;
        item.kind = SelectItem::Embed;
        c.skipSpaces();
    }
    if (c.peek() == u'(') {
        ++c.pos;
        item.kind = SelectItem::Embed;
        c.enter();
        // Each level of embedding multiplies the rows the statement reads: cyclic embeds grow
        // exponentially, so their depth is bounded well below what would take the server down.
        if (c.depth > maxEmbedDepth)
            c.fail(QStringLiteral("embedded resources nested deeper than %1 levels").arg(maxEmbedDepth));
        c.skipSpaces();
        if (c.peek() != u')')
            parseSelectList(c, item.children);
        c.expect(u')');
        // Depth drops once the closing parenthesis is consumed, so sibling embeds each count from
        // their parent's depth.
        --c.depth;
        c.skipSpaces();
    } else if (item.kind == SelectItem::Embed) {
        c.fail(QStringLiteral("expected \"(\" after the embedded resource"));
    }
    return item;
}

void parseSelectList(Cursor &c, QList<SelectItem> &out)
{
    for (;;) {
        out.append(parseSelectItem(c));
        c.skipSpaces();
        if (c.peek() != u',')
            return;
        ++c.pos;
    }
}

// These are the operator names accepted in filters and logic trees.
const QStringList operators = {"eq",    "neq",    "lt", "lte", "gt", "gte", "like", "ilike",
                               "match", "imatch", "is", "in",  "cs", "cd",  "ov"};

// "(a,"b,c",d)" into its elements; the cursor is on "(".
QStringList parseInList(Cursor &c)
{
    QStringList values;
    c.expect(u'(');
    // "()" gives an empty list. An empty element elsewhere is kept, so "(a,,b)" yields a, an empty
    // string, and b.
    if (c.peek() == u')') {
        ++c.pos;
        return values;
    }
    for (;;) {
        // A quoted element ends at its closing quote. Anything other than ',' or ')' after it
        // makes expect fail.
        if (c.peek() == u'"') {
            values << c.quoted();
        } else {
            const qsizetype start = c.pos;
            while (!c.atEnd() && c.peek() != u',' && c.peek() != u')')
                ++c.pos;
            values << c.text.mid(start, c.pos - start);
        }
        if (c.peek() == u',') {
            ++c.pos;
            continue;
        }
        c.expect(u')');
        return values;
    }
}

void checkOperator(Cursor &c, const Condition &leaf)
{
    if (!operators.contains(leaf.op))
        c.fail(QStringLiteral("unknown operator \"%1\"").arg(leaf.op));
}

void checkValue(Cursor &c, Condition &leaf)
{
    // is accepts only four words, in any case, and stores them lower-cased: "is.NULL" becomes
    // "null".
    if (leaf.op == QLatin1String("is")) {
        leaf.value = leaf.value.toLower();
        if (!QStringList{"null", "true", "false", "unknown"}.contains(leaf.value))
            c.fail(QStringLiteral("\"is\" takes null, true, false or unknown"));
    }
}

// "[not.]op.value" of a top-level filter: the value is the rest of the text, verbatim.
Condition parseOperation(Cursor &c, const QString &column)
{
    Condition leaf;
    leaf.kind = Condition::Leaf;
    leaf.column = column;
    if (c.accept(QStringLiteral("not.")))
        leaf.negated = true;
    // The operator runs to the next dot, and the value is the whole remainder. So "eq.a,b)" keeps
    // "a,b)" as the value, because commas and parentheses mean nothing here.
    const qsizetype dot = c.text.indexOf(u'.', c.pos);
    if (dot < 0)
        c.fail(QStringLiteral("expected an operator and a value"));
    leaf.op = c.text.mid(c.pos, dot - c.pos);
    c.pos = dot + 1;
    checkOperator(c, leaf);
    if (leaf.op == QLatin1String("in")) {
        leaf.values = parseInList(c);
        if (!c.atEnd())
            c.fail(QStringLiteral("unexpected text after the list"));
    } else {
        leaf.value = c.text.mid(c.pos);
        c.pos = c.text.size();
    }
    checkValue(c, leaf);
    return leaf;
}

Condition parseLogicList(Cursor &c, Condition::Kind kind, bool negated);

// One element of a logic tree: a nested and/or, or "column.[not.]op.value" ending at "," or ")".
Condition parseLogicElement(Cursor &c)
{
    c.skipSpaces();
    // A leading "not." can negate a nested group, as in "not.and(a.eq.1,b.eq.2)".
    bool negated = c.accept(QStringLiteral("not."));
    for (const auto &[word, kind] : {std::pair{QStringLiteral("and("), Condition::And},
                                     std::pair{QStringLiteral("or("), Condition::Or}}) {
        if (c.text.mid(c.pos, word.size()) == word) {
            // The position stops on the '(' that word includes, because parseLogicList expects to
            // consume that parenthesis itself.
            c.pos += word.size() - 1;
            return parseLogicList(c, kind, negated);
        }
    }
    if (negated)
        c.pos -= 4; // "not" was a column name after all
    Condition leaf;
    leaf.kind = Condition::Leaf;
    // The column ends at the first dot, so a dotted column name must be quoted.
    leaf.column = c.name(QStringLiteral(",().\""));
    c.expect(u'.');
    if (c.accept(QStringLiteral("not.")))
        leaf.negated = true;
    const qsizetype start = c.pos;
    while (!c.atEnd() && c.peek() != u'.')
        ++c.pos;
    leaf.op = c.text.mid(start, c.pos - start);
    c.expect(u'.');
    checkOperator(c, leaf);
    if (leaf.op == QLatin1String("in")) {
        leaf.values = parseInList(c);
    } else if (c.peek() == u'"') {
        leaf.value = c.quoted();
    } else {
        // An unquoted value ends at a ',' or ')' at its own level, so balanced parentheses stay
        // inside: "eq.f(a,b)" keeps "f(a,b)".
        const qsizetype vstart = c.pos;
        int depth = 0;
        while (!c.atEnd() && !((c.peek() == u',' || c.peek() == u')') && depth == 0)) {
            depth += c.peek() == u'(' ? 1 : c.peek() == u')' ? -1 : 0;
            ++c.pos;
        }
        leaf.value = c.text.mid(vstart, c.pos - vstart);
    }
    checkValue(c, leaf);
    return leaf;
}

Condition parseLogicList(Cursor &c, Condition::Kind kind, bool negated)
{
    Condition node;
    node.kind = kind;
    node.negated = negated;
    c.expect(u'(');
    // Each nested and/or adds one level toward the 32-level limit.
    c.enter();
    for (;;) {
        node.children.append(parseLogicElement(c));
        c.skipSpaces();
        if (c.peek() == u',') {
            ++c.pos;
            continue;
        }
        c.expect(u')');
        --c.depth;
        return node;
    }
}

// Surrounding spaces are allowed. Negative or non-numeric text fails, and larger values are
// clamped to maxRowCount.
qint64 parseCount(const QString &what, const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        throw parseError(what, text, QStringLiteral("expected a non-negative whole number"));
    return std::min(n, maxRowCount); // no table is larger; keeps window arithmetic clear of overflow
}

} // namespace

// Splits at '&' before decoding, so an encoded %26 stays inside its value, and empty parts such as
// in "a=1&&b=2" are dropped. Only the first '=' separates the key from the value, so "f=eq.a=b"
// gives value "eq.a=b". A part with no '=' gets a null value.
QList<std::pair<QString, QString>> decodeQueryString(const QByteArray &raw)
{
    QList<std::pair<QString, QString>> pairs;
    for (const QByteArray &part : raw.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        pairs.append({percentDecode(eq < 0 ? part : part.left(eq)),
                      eq < 0 ? QString() : percentDecode(part.mid(eq + 1))});
    }
    return pairs;
}

// An empty or blank select means a single star item. Any text left after the list fails.
QList<SelectItem> parseSelect(const QString &text)
{
    Cursor c{text, QStringLiteral("select parameter")};
    QList<SelectItem> items;
    c.skipSpaces();
    if (c.atEnd())
        return {SelectItem::star()};
    parseSelectList(c, items);
    c.skipSpaces();
    if (!c.atEnd())
        c.fail(QStringLiteral("unexpected \"%1\"").arg(c.peek()));
    return items;
}

// The rethrow names the whole "column=value" parameter in the message and keeps the positioned
// details.
Condition parseFilter(const QString &column, const QString &value)
{
    Cursor c{value, QStringLiteral("filter")};
    c.text = value;
    try {
        return parseOperation(c, column);
    } catch (ApiError &e) {
        throw parseError(QStringLiteral("filter"), column + u'=' + value, e.details);
    }
}

// The value must itself start with '(', as in or=(a.eq.1,b.eq.2). An optional "not." prefix on the
// key negates the whole tree.
Condition parseLogic(const QString &key, const QString &value)
{
    const bool negated = key.startsWith(QLatin1String("not."));
    const QString word = negated ? key.mid(4) : key;
    Cursor c{value, QStringLiteral("logic tree")};
    try {
        Condition node =
            parseLogicList(c, word == QLatin1String("and") ? Condition::And : Condition::Or, negated);
        c.skipSpaces();
        if (!c.atEnd())
            c.fail(QStringLiteral("unexpected \"%1\"").arg(c.peek()));
        return node;
    } catch (ApiError &e) {
        throw parseError(QStringLiteral("logic tree"), value, e.details);
    }
}

// Each term is a column followed by any number of dot-separated modifiers. A later modifier
// overrides an earlier one, so "x.asc.desc" sorts descending.
QList<OrderTerm> parseOrder(const QString &text)
{
    QList<OrderTerm> terms;
    Cursor c{text, QStringLiteral("order")};
    for (;;) {
        OrderTerm term;
        term.column = c.name(QStringLiteral(",.()\""));
        while (c.peek() == u'.') {
            ++c.pos;
            const QString word = c.name(QStringLiteral(",.()\""));
            if (word == QLatin1String("asc"))
                term.descending = false;
            else if (word == QLatin1String("desc"))
                term.descending = true;
            else if (word == QLatin1String("nullsfirst"))
                term.nulls = OrderTerm::First;
            else if (word == QLatin1String("nullslast"))
                term.nulls = OrderTerm::Last;
            else
                c.fail(QStringLiteral("unknown ordering \"%1\"").arg(word));
        }
        terms.append(term);
        c.skipSpaces();
        if (c.atEnd())
            return terms;
        c.expect(u',');
    }
}

// Reads comma-separated names, each possibly quoted. A trailing comma fails, because name requires
// text.
QStringList parseColumnList(const QString &what, const QString &text)
{
    QStringList names;
    Cursor c{text, what};
    for (;;) {
        names << c.name(QStringLiteral(",\""));
        c.skipSpaces();
        if (c.atEnd())
            return names;
        c.expect(u',');
    }
}

void applyQueryParameter(Query &q, const QString &key, const QString &value)
{
    if (key == QLatin1String("select")) {
        q.select = parseSelect(value);
        q.hasSelect = true;
        return;
    }
    if (key == QLatin1String("on_conflict")) {
        q.onConflict = parseColumnList(QStringLiteral("on_conflict"), value);
        return;
    }
    if (key == QLatin1String("columns")) {
        q.columns = parseColumnList(QStringLiteral("columns"), value);
        return;
    }
    // A parameter such as "=5" has no column.
    if (key.isEmpty())
        throw parseError(QStringLiteral("filter"), u'=' + value, QStringLiteral("a column name is missing"));

    // "[embed.path.]word": the last part names what is set; what stands before it names the embed.
    QStringList parts = key.split(u'.');
    // The last dotted part is the word. A "not" directly before or/and joins the word, so
    // "child.not.or" sets a negated or on the embed child.
    QString word = parts.takeLast();
    if ((word == QLatin1String("or") || word == QLatin1String("and")) && !parts.isEmpty() &&
        parts.last() == QLatin1String("not")) {
        parts.removeLast();
        word = QStringLiteral("not.") + word;
    }
    // An empty segment, as in "a..b" or ".x", is refused.
    if (parts.contains(QString()))
        throw parseError(QStringLiteral("filter"), key + u'=' + value, QStringLiteral("an empty name"));
    const QString path = parts.join(u'.');

    Condition *where = &q.where;
    QList<OrderTerm> *order = &q.order;
    std::optional<qint64> *limit = &q.limit;
    qint64 *offset = &q.offset;
    if (!path.isEmpty()) {
        // The embed is created on first use under this exact path string. Its where is set to And
        // so its conditions combine the same way as the top level's.
        EmbedQuery &embed = q.embedded[path];
        embed.where.kind = Condition::And;
        where = &embed.where;
        order = &embed.order;
        limit = &embed.limit;
        offset = &embed.offset;
    }
    // Repeated order parameters append their terms, while limit and offset overwrite. Every other
    // word is taken as a column filter.
    if (word == QLatin1String("order"))
        *order += parseOrder(value);
    else if (word == QLatin1String("limit"))
        *limit = parseCount(QStringLiteral("limit"), value);
    else if (word == QLatin1String("offset"))
        *offset = parseCount(QStringLiteral("offset"), value);
    else if (word == QLatin1String("or") || word == QLatin1String("and") || word == QLatin1String("not.or") ||
             word == QLatin1String("not.and"))
        where->children.append(parseLogic(word, value));
    else
        where->children.append(parseFilter(word, value));
}

// Top-level conditions are ANDed. Parameters apply in query-string order, and the first one that
// fails to parse throws.
Query parseQuery(const QByteArray &rawQuery)
{
    Query q;
    q.where.kind = Condition::And;
    for (const auto &[key, value] : decodeQueryString(rawQuery))
        applyQueryParameter(q, key, value);
    return q;
}

} // namespace veloria::server::rest
