// The data API's query language: what parses into what, and what is refused with PGRST100.
#include "rest/api_error.h"
#include "rest/query.h"

#include <QTest>

using namespace veloria::server::rest;

namespace {

// A compact text form of a select tree, so expectations read like the input.
QString show(const QList<SelectItem> &items)
{
    // Each item prints as alias:name, then ::cast, !hint, !inner, and for an Embed its children in
    // parentheses, recursively. Items are joined with bare commas, so "id, name:username" comes
    // back as "id,name:username".
    QStringList parts;
    for (const SelectItem &i : items) {
        QString s = i.alias.isEmpty() ? i.name : i.alias + u':' + i.name;
        if (!i.cast.isEmpty())
            s += "::" + i.cast;
        if (!i.hint.isEmpty())
            s += u'!' + i.hint;
        if (i.inner)
            s += "!inner";
        // Only Embed items print parentheses, so an embed with no children shows as "profiles()"
        // and stays distinct from a plain column named profiles.
        if (i.kind == SelectItem::Embed)
            s += u'(' + show(i.children) + u')';
        parts << s;
    }
    return parts.join(u',');
}

QString show(const Condition &c)
{
    QString s;
    // A leaf prints column, operator and value. An in list prints its values in brackets joined by
    // bars, and every other operator prints its single value in angle brackets, so in.(1,2) on a
    // shows as "a in [1|2]".
    if (c.kind == Condition::Leaf)
        s = c.column + u' ' + c.op + u' ' +
            (c.op == QLatin1String("in") ? u'[' + c.values.join(u'|') + u']' : u'<' + c.value + u'>');
    else {
        QStringList parts;
        for (const Condition &child : c.children)
            parts << show(child);
        // Any non-leaf that is not And prints as or(...), with its children printed recursively
        // inside.
        s = (c.kind == Condition::And ? QStringLiteral("and(") : QStringLiteral("or(")) + parts.join(u',') +
            u')';
    }
    // Negation is a prefix on either form, so not.eq on a leaf and not.and(...) on a group both
    // show up through the same negated flag.
    return c.negated ? "not " + s : s;
}

// Runs f and reports an ApiError as its code and HTTP status, for example "PGRST100 400". Other
// exceptions pass through. A call that throws nothing yields "accepted", so input the parser
// wrongly lets through fails the comparison with a readable value.
template <typename F> QString refusal(F &&f)
{
    try {
        f();
    } catch (const ApiError &e) {
        return e.code + u' ' + QString::number(e.status);
    }
    return QStringLiteral("accepted");
}

} // namespace

class RestQueryTest : public QObject
{
    Q_OBJECT
private slots:
    void select_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("star") << "*"
                              << "*";
        // An empty selection reads the same as a star.
        QTest::newRow("empty means star") << ""
                                          << "*";
        QTest::newRow("columns, alias, cast") << "id, name:username,id::text"
                                              << "id,name:username,id::text";
        QTest::newRow("embed by constraint name") << "id,profiles!posts_user_id_fkey(username)"
                                                  << "id,profiles!posts_user_id_fkey(username)";
        QTest::newRow("nested, aliased, inner")
            << "*,author:profiles!inner(username),comments(*,profiles(username))"
            << "*,author:profiles!inner(username),comments(*,profiles(username))";
        // The quotes are stripped, and the comma inside them does not split the name, so one
        // column named a,b comes back.
        QTest::newRow("quoted name keeps punctuation") << "\"a,b\""
                                                       << "a,b";
        QTest::newRow("empty embed") << "profiles()"
                                     << "profiles()";
    }
    void select()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // parseSelect takes the bare select value. The other tests go through parseQuery with a
        // full query string.
        QCOMPARE(show(parseSelect(text)), expected);
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("dangling comma") << QByteArray("select=id,");
        QTest::newRow("unclosed embed") << QByteArray("select=profiles(username");
        // A cast must be a bare type name. Semicolons, encoded spaces and even a parenthesised
        // length like varchar(3) are all refused.
        QTest::newRow("cast with SQL") << QByteArray("select=id::text;drop%20table%20posts");
        QTest::newRow("cast with parenthesis") << QByteArray("select=id::varchar(3)");
        QTest::newRow("unterminated quote") << QByteArray("select=%22id");
        QTest::newRow("unknown operator") << QByteArray("id=foo.1");
        QTest::newRow("operator without value") << QByteArray("id=eq");
        // is accepts only a fixed set of words: null matches in any case (see the filters rows),
        // but maybe is refused.
        QTest::newRow("is takes only four words") << QByteArray("id=is.maybe");
        QTest::newRow("unclosed in list") << QByteArray("id=in.(1,2");
        QTest::newRow("text after in list") << QByteArray("id=in.(1,2)x");
        QTest::newRow("or without parentheses") << QByteArray("or=a.eq.1");
        QTest::newRow("unclosed or") << QByteArray("or=(a.eq.1,b.lt.2");
        QTest::newRow("unknown operator in or") << QByteArray("or=(a.zz.1)");
        QTest::newRow("trailing text after or") << QByteArray("or=(a.eq.1))");
        QTest::newRow("unknown ordering") << QByteArray("order=id.sideways");
        QTest::newRow("order with SQL") << QByteArray("order=id.desc;select%201");
        QTest::newRow("negative limit") << QByteArray("limit=-1");
        QTest::newRow("limit not a number") << QByteArray("limit=1;");
        QTest::newRow("offset not a number") << QByteArray("offset=x");
        // The double dot leaves an empty segment in the embed path. An embed limit must be numeric
        // just like the main one.
        QTest::newRow("embed path with an empty name") << QByteArray("profiles..username=eq.x");
        QTest::newRow("bad embed limit") << QByteArray("comments.limit=x");
        QTest::newRow("no column") << QByteArray("=eq.1");
        // Five thousand levels of embeds or of logic groups must come back as an ordinary PGRST100
        // refusal, like any other malformed input.
        QTest::newRow("embeds nested too deep")
            << "select=" + QByteArray("a(").repeated(5000) + QByteArray(")").repeated(5000);
        QTest::newRow("logic nested too deep")
            << "or=" + QByteArray("(or").repeated(5000) + "(a.eq.1)" + QByteArray(")").repeated(5000);
    }
    void badInputIsRefused()
    {
        QFETCH(QByteArray, query);
        // Every row expects the same code and status, so this checks only that the input is
        // refused, not which rule refused it.
        QCOMPARE(refusal([&] { parseQuery(query); }), QStringLiteral("PGRST100 400"));
    }

    void filters_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("expected");
        // Everything after the operator is the value, so the dots in x.y.z are not read as further
        // path.
        QTest::newRow("eq keeps dots in the value") << QByteArray("a=eq.x.y.z") << "and(a eq <x.y.z>)";
        // A plus sign decodes to a space, and %2C and %20 to a comma and a space, giving "one two,
        // three".
        QTest::newRow("percent-decoding and plus")
            << QByteArray("a=eq.one+two%2C%20three") << "and(a eq <one two, three>)";
        QTest::newRow("negation") << QByteArray("a=not.eq.1") << "and(not a eq <1>)";
        // A quoted in-list item keeps its comma, so (1,"x,y",3) yields three values.
        QTest::newRow("in with quotes") << QByteArray("a=in.(1,%22x,y%22,3)") << "and(a in [1|x,y|3])";
        QTest::newRow("empty in") << QByteArray("a=in.()") << "and(a in [])";
        QTest::newRow("is null, any case") << QByteArray("a=is.NULL") << "and(a is <null>)";
        // Top-level filters always come back wrapped in one and group, and two filters on the same
        // column both survive.
        QTest::newRow("repeated column") << QByteArray("a=gte.1&a=lte.5") << "and(a gte <1>,a lte <5>)";
        QTest::newRow("or") << QByteArray("or=(a.eq.1,b.lt.2)") << "and(or(a eq <1>,b lt <2>))";
        QTest::newRow("nested and, negated") << QByteArray("or=(a.eq.1,not.and(b.gt.2,c.is.null))")
                                             << "and(or(a eq <1>,not and(b gt <2>,c is <null>)))";
        // Inside or, a quoted value may hold a comma and a closing parenthesis without ending the
        // group, and not. may follow the column name.
        QTest::newRow("quoted value and in inside or")
            << QByteArray("or=(a.in.(1,2),b.eq.%22x,y)%22,c.not.like.*z*)")
            << "and(or(a in [1|2],b eq <x,y)>,not c like <*z*>))";
        QTest::newRow("not.or and top-level and") << QByteArray("not.or=(a.eq.1,b.eq.2)&and=(c.gt.0)")
                                                  << "and(not or(a eq <1>,b eq <2>),and(c gt <0>))";
        // Here not is followed by an operator, so it is taken as a column name rather than
        // negation.
        QTest::newRow("a column called not") << QByteArray("or=(not.eq.1)") << "and(or(not eq <1>))";
    }
    void filters()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, expected);
        QCOMPARE(show(parseQuery(query).where), expected);
    }

    void orderLimitAndColumns()
    {
        // Terms without a direction default to ascending with default null placement. limit and
        // columns are dereferenced because they only hold a value when their parameter appears.
        // Without a select parameter, hasSelect stays false.
        const Query q = parseQuery("order=created_at.desc.nullslast,name&limit=10&offset=20"
                                   "&columns=%22a%22,b&on_conflict=user_id,check_in_date");
        QCOMPARE(q.order.size(), 2);
        QCOMPARE(q.order[0].column, QStringLiteral("created_at"));
        QVERIFY(q.order[0].descending);
        QCOMPARE(q.order[0].nulls, OrderTerm::Last);
        QVERIFY(!q.order[1].descending);
        QCOMPARE(q.order[1].nulls, OrderTerm::Default);
        QCOMPARE(*q.limit, 10);
        QCOMPARE(q.offset, 20);
        QCOMPARE(*q.columns, (QStringList{"a", "b"}));
        QCOMPARE(q.onConflict, (QStringList{"user_id", "check_in_date"}));
        QVERIFY(!q.hasSelect);
    }

    // Parameters prefixed with an embed's path belong to that embed, never to the main table.
    void embeddedParameters()
    {
        // Dotted prefixes route parameters into embedded, keyed by the full path. Only id=eq.7
        // reaches the main where, and comments.limit leaves the main limit unset.
        const Query q = parseQuery("profiles.username=eq.x&comments.order=created_at.desc&comments.limit=2"
                                   "&comments.offset=1&comments.not.or=(a.eq.1,b.eq.2)&posts.comments.id=gt.3"
                                   "&id=eq.7");
        QCOMPARE(show(q.where), QStringLiteral("and(id eq <7>)"));
        // The keys come back sorted, not in the order the parameters were given.
        QCOMPARE(q.embedded.keys(), (QStringList{"comments", "posts.comments", "profiles"}));
        QCOMPARE(show(q.embedded["profiles"].where), QStringLiteral("and(username eq <x>)"));
        const EmbedQuery &comments = q.embedded["comments"];
        QCOMPARE(show(comments.where), QStringLiteral("and(not or(a eq <1>,b eq <2>))"));
        QCOMPARE(comments.order.size(), 1);
        QVERIFY(comments.order[0].descending);
        QCOMPARE(*comments.limit, 2);
        QCOMPARE(comments.offset, 1);
        QCOMPARE(show(q.embedded["posts.comments"].where), QStringLiteral("and(id gt <3>)"));
        QVERIFY(!q.limit);
    }
};

QTEST_APPLESS_MAIN(RestQueryTest)
#include "rest_query_test.moc"
