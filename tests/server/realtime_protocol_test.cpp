// The realtime wire format and subscription rules, without a server.

#include "realtime/change_listener.h"
#include "realtime/phoenix_message.h"
#include "realtime/subscription.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace veloria::server::realtime;

namespace {
// Parses JSON text into an object for comparisons; text that is not a JSON object yields an empty
// QJsonObject rather than an error.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

// Exercises the decoder, encoder, subscription parser and row matcher directly. Each data-driven
// slot takes its rows from the slot of the same name with the _data suffix, which QTest pairs by
// name.
class RealtimeProtocolTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a frame in one serializer and the refs and event it must decode to. A V2
    // frame is a five-element array of join ref, ref, topic, event and payload; a V1 frame is an
    // object with the same fields as keys.
    void decodesFramesOfBothSerializers_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("joinRef"); // "<null>" for JSON null
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("event");
        QTest::newRow("v2 join") << true
                                 << QByteArray(R"(["1","1","realtime:x","phx_join",{"access_token":"t"}])")
                                 << "1"
                                 << "1"
                                 << "phx_join";
        QTest::newRow("v2 heartbeat")
            << true << QByteArray(R"([null,"7","phoenix","heartbeat",{}])") << "<null>"
            << "7"
            << "heartbeat";
        QTest::newRow("v1 object")
            << false
            << QByteArray(
                   R"({"topic":"realtime:x","event":"phx_leave","payload":{},"ref":"3","join_ref":"2"})")
            << "2"
            << "3"
            << "phx_leave";
        // A numeric ref such as 12 must come back as the text "12". An absent join_ref must come
        // back as no value, which the test then reads as "<null>".
        QTest::newRow("v1 numeric ref, no join_ref")
            << false << QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":12})")
            << "<null>"
            << "12"
            << "heartbeat";
    }
    // Decodes the frame and checks the refs and event. It then encodes the result and decodes that
    // again, so writing and reading must agree for both serializers.
    void decodesFramesOfBothSerializers()
    {
        QFETCH(bool, v2);
        QFETCH(QByteArray, frame);
        QFETCH(QString, joinRef);
        QFETCH(QString, ref);
        QFETCH(QString, event);
        const auto serializer = v2 ? Serializer::V2 : Serializer::V1;
        const DecodeResult r = decodeMessage(frame, serializer);
        // A failed decode leaves message empty and puts the explanation in error, which QVERIFY2
        // prints.
        QVERIFY2(r.message, qPrintable(r.error));
        // value_or turns an unset optional into the "<null>" text of the data rows, so null and
        // absent refs pass only when the decoder leaves them unset.
        QCOMPARE(r.message->joinRef.value_or("<null>"), joinRef);
        QCOMPARE(r.message->ref.value_or("<null>"), ref);
        QCOMPARE(r.message->event, event);
        // What we write reads back the same.
        const DecodeResult again = decodeMessage(encodeMessage(*r.message, serializer), serializer);
        QVERIFY(again.message);
        QCOMPARE(again.message->joinRef, r.message->joinRef);
        QCOMPARE(again.message->topic, r.message->topic);
        QCOMPARE(again.message->payload, r.message->payload);
    }

    // Each row breaks one rule: invalid JSON, an array of four elements, the container of the
    // other serializer, a non-string topic, an empty event, a non-object payload, or an object
    // ref.
    void refusesMalformedFrames_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("not json") << true << QByteArray("[\"1\",");
        QTest::newRow("v2 short array") << true << QByteArray(R"(["1","1","t","e"])");
        QTest::newRow("v2 object") << true << QByteArray(R"({"topic":"t","event":"e","payload":{}})");
        QTest::newRow("v1 array") << false << QByteArray(R"(["1","1","t","e",{}])");
        QTest::newRow("topic not string") << true << QByteArray(R"(["1","1",5,"phx_join",{}])");
        QTest::newRow("empty event") << true << QByteArray(R"(["1","1","t","",{}])");
        QTest::newRow("payload array") << true << QByteArray(R"(["1","1","t","e",[1]])");
        QTest::newRow("ref object") << false << QByteArray(R"({"topic":"t","event":"e","ref":{}})");
    }
    void refusesMalformedFrames()
    {
        QFETCH(bool, v2);
        QFETCH(QByteArray, frame);
        const DecodeResult r = decodeMessage(frame, v2 ? Serializer::V2 : Serializer::V1);
        // A refusal shows as an empty message plus an error text that begins with "malformed
        // message", whichever rule failed.
        QVERIFY(!r.message);
        QVERIFY(r.error.startsWith("malformed message"));
    }

    // replyTo keeps the join's two refs and topic, sets the event to phx_reply and wraps the
    // response with a status. The exact byte comparison also fixes the key order: QJsonObject
    // writes keys sorted, so "response" precedes "status".
    void encodesRepliesAsTheClientsExpect()
    {
        PhoenixMessage join{"4", "5", "realtime:feed", "phx_join", {}};
        const QByteArray v2 =
            encodeMessage(replyTo(join, "ok", {{"postgres_changes", QJsonArray()}}), Serializer::V2);
        QCOMPARE(
            v2,
            QByteArray(
                R"(["4","5","realtime:feed","phx_reply",{"response":{"postgres_changes":[]},"status":"ok"}])"));
        // A V1 message whose join ref is unset must leave out the join_ref key entirely rather
        // than write null.
        const QJsonObject v1 =
            QJsonDocument::fromJson(
                encodeMessage({std::nullopt, "9", "phoenix", "phx_reply", {}}, Serializer::V1))
                .object();
        QCOMPARE(v1.value("ref").toString(), "9");
        QVERIFY(!v1.contains("join_ref"));
        // An empty vsn selects V1, "2.0.0" selects V2, and an unknown version yields no serializer
        // at all.
        QCOMPARE(serializerForVsn(""), Serializer::V1);
        QCOMPARE(serializerForVsn("2.0.0"), Serializer::V2);
        QVERIFY(!serializerForVsn("3.0.0"));
    }

    // Filters take the form column=operator.value. The rows cover the event and schema checks,
    // every listed operator, the parenthesised list form of in, and a filter given without a
    // table.
    void parsesBindings_data()
    {
        QTest::addColumn<QByteArray>("binding");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("insert with filter")
            << QByteArray(R"({"event":"INSERT","schema":"public","table":"t","filter":"user_id=eq.abc"})")
            << "";
        QTest::newRow("all events, whole schema") << QByteArray(R"({"event":"*","schema":"public"})") << "";
        QTest::newRow("bad event") << QByteArray(R"({"event":"TRUNCATE","schema":"public","table":"t"})")
                                   << "event must be";
        QTest::newRow("no schema") << QByteArray(R"({"event":"*","table":"t"})") << "schema must be";
        QTest::newRow("ordering operator")
            << QByteArray(R"({"event":"*","schema":"public","table":"t","filter":"n=gte.3"})") << "";
        QTest::newRow("list")
            << QByteArray(R"x({"event":"*","schema":"public","table":"t","filter":"n=in.(1, 2)"})x") << "";
        QTest::newRow("unknown operator")
            << QByteArray(R"({"event":"*","schema":"public","table":"t","filter":"n=like.3"})")
            << "must be one of eq, neq, lt, lte, gt, gte, in";
        QTest::newRow("no operator") << QByteArray(
                                            R"({"event":"*","schema":"public","table":"t","filter":"n=3"})")
                                     << "must be one of";
        QTest::newRow("list without parentheses")
            << QByteArray(R"({"event":"*","schema":"public","table":"t","filter":"n=in.1,2"})")
            << "expected column=in.(value,...)";
        QTest::newRow("list with an empty item")
            << QByteArray(R"x({"event":"*","schema":"public","table":"t","filter":"n=in.(1,,2)"})x")
            << "expected column=in.(value,...)";
        QTest::newRow("no column") << QByteArray(
                                          R"({"event":"*","schema":"public","table":"t","filter":"=eq.3"})")
                                   << "expected";
        QTest::newRow("filter without table")
            << QByteArray(R"({"event":"*","schema":"public","filter":"n=eq.3"})") << "needs a table";
    }
    // An accepted binding must keep the submitted JSON unchanged as its echo. A refused one must
    // give a message containing the expected fragment, and that message is printed in full on
    // failure.
    void parsesBindings()
    {
        QFETCH(QByteArray, binding);
        QFETCH(QString, error);
        const auto parsed = parseSubscription(QJsonDocument::fromJson(binding).object());
        if (error.isEmpty()) {
            QVERIFY(std::holds_alternative<Subscription>(parsed));
            QCOMPARE(std::get<Subscription>(parsed).echo, QJsonDocument::fromJson(binding).object());
        } else {
            QVERIFY(std::holds_alternative<QString>(parsed));
            QVERIFY2(std::get<QString>(parsed).contains(error), qPrintable(std::get<QString>(parsed)));
        }
    }

    // One row holds text, numbers, a boolean, a null, text containing a comma and a timestamp, and
    // each filter is matched against that row.
    void matchesRowsAgainstFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("matches");
        const QByteArray row = R"({"post_id":"7f1c","n":42,"big":9007199254740,"ok":true,"x":null,"s":"a,b",)"
                               R"("at":"2026-03-01T10:45:00.123456+00:00"})";
        QTest::newRow("text equal") << "post_id=eq.7f1c" << row << true;
        QTest::newRow("text differs") << "post_id=eq.7f1d" << row << false;
        QTest::newRow("number") << "n=eq.42" << row << true;
        // Values compare as numbers when both sides parse as numbers, so 42.0 equals the stored
        // 42.
        QTest::newRow("number other spelling") << "n=eq.42.0" << row << true;
        QTest::newRow("number differs") << "n=eq.41" << row << false;
        QTest::newRow("large integer") << "big=eq.9007199254740" << row << true;
        QTest::newRow("boolean") << "ok=eq.true" << row << true;
        QTest::newRow("boolean differs") << "ok=eq.false" << row << false;
        // A null column matches no operator, not even eq.null.
        QTest::newRow("null never matches") << "x=eq.null" << row << false;
        // A column missing from the row does not match.
        QTest::newRow("missing column") << "nope=eq.1" << row << false;
        QTest::newRow("quoted value") << R"(s=eq."a,b")" << row << true;
        QTest::newRow("neq") << "n=neq.41" << row << true;
        QTest::newRow("neq same") << "n=neq.42" << row << false;
        QTest::newRow("neq null never matches") << "x=neq.1" << row << false;
        // 42 < 100 holds as numbers, while as text "42" sorts after "100", so a match here shows
        // the comparison is numeric.
        QTest::newRow("lt numeric, not textual") << "n=lt.100" << row << true;
        QTest::newRow("lte equal") << "n=lte.42" << row << true;
        QTest::newRow("gt") << "n=gt.42" << row << false;
        QTest::newRow("gte") << "n=gte.42" << row << true;
        // An ordering operator gives no match here, where the value does not parse as a number.
        QTest::newRow("gt not a number") << "n=gt.abc" << row << false;
        // Text columns order as text, and "7f1c" follows "7f1b".
        QTest::newRow("gt text") << "post_id=gt.7f1b" << row << true;
        QTest::newRow("lt boolean") << "ok=lt.true" << row << false;
        // Timestamps compare as instants. 11:30 at +01:00 is 10:30 UTC, which is before the row's
        // 10:45 UTC, so gt matches even though the text "11:30" sorts after "10:45".
        QTest::newRow("gt instant, other offset") << "at=gt.2026-03-01T11:30:00+01:00" << row << true;
        // 10:45 UTC is not before 10:30 UTC, so lt fails.
        QTest::newRow("lt instant") << "at=lt.2026-03-01T10:30:00Z" << row << false;
        QTest::newRow("in") << "n=in.(1, 42, 7)" << row << true;
        // The quoted list item "a,b" is one value, so the comma inside it does not split it.
        QTest::newRow("in text with quoted comma") << R"x(s=in.(x,"a,b"))x" << row << true;
        QTest::newRow("in none") << "post_id=in.(a,b)" << row << false;
    }
    // Wraps the filter in a binding for table t. std::get throws if parsing was refused, so every
    // filter in the data must parse.
    void matchesRowsAgainstFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, row);
        QFETCH(bool, matches);
        QJsonObject binding{{"event", "*"}, {"schema", "public"}, {"table", "t"}, {"filter", filter}};
        const auto s = std::get<Subscription>(parseSubscription(binding));
        QCOMPARE(s.matchesRow(QJsonDocument::fromJson(row).object()), matches);
    }

    // fromNotification reads the JSON text of one change notification into its type, key and old
    // record. oversized stays false for a change this small.
    void readsCapturedChanges()
    {
        const auto c = CapturedChange::fromNotification(
            R"({"key":{"id":"5"},"type":"UPDATE","table":"posts","schema":"public","row":{"id":5},)"
            R"("old_record":{"id":5},"commit_timestamp":"2026-01-01T00:00:00.000001Z"})");
        QVERIFY(c);
        QCOMPARE(c->type, "UPDATE");
        QCOMPARE(c->key, obj(R"({"id":"5"})"));
        QCOMPARE(c->oldRecord, obj(R"({"id":5})"));
        QVERIFY(!c->oversized);
        // Invalid JSON and a TRUNCATE change both yield no change.
        QVERIFY(!CapturedChange::fromNotification("not json"));
        QVERIFY(!CapturedChange::fromNotification(R"({"schema":"public","table":"t","type":"TRUNCATE"})"));
    }
};

// Runs the slots without creating a GUI application. The .moc include supplies the meta-object
// code for the Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(RealtimeProtocolTest)
#include "realtime_protocol_test.moc"
