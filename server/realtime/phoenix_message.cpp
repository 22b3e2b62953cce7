/*
 * Reads and writes Phoenix channel messages in two wire forms. V1 uses a JSON object with named
 * keys; V2 uses a five-element array [join_ref, ref, topic, event, payload]. serializerForVsn
 * picks the form from the socket's vsn parameter. decodeMessage checks shape and field types and
 * returns either a message or a reason. encodeMessage writes a message back in the same form, and
 * replyTo builds the phx_reply that answers a request.
 */
#include "phoenix_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace veloria::server::realtime {

namespace {

// A ref is an opaque text to the server; clients send strings, some older ones numbers.
bool readRef(const QJsonValue &value, std::optional<QString> &out)
{
    // A missing or null ref means the message carries none.
    if (value.isNull() || value.isUndefined()) {
        out.reset();
        return true;
    }
    if (value.isString()) {
        out = value.toString();
        return true;
    }
    if (value.isDouble()) {
        // Numbers become text with up to 17 significant digits, e.g. 5 becomes "5" and 1.5 becomes
        // "1.5". They are echoed back as strings, not numbers.
        out = QString::number(value.toDouble(), 'g', 17);
        return true;
    }
    // Booleans, arrays and objects are refused.
    return false;
}

QJsonValue refValue(const std::optional<QString> &ref)
{
    // An absent ref is written as JSON null.
    return ref ? QJsonValue(*ref) : QJsonValue(QJsonValue::Null);
}

} // namespace

std::optional<Serializer> serializerForVsn(const QString &vsn)
{
    // Phoenix treats a socket without vsn as 1.0.0.
    if (vsn.isEmpty() || vsn == QLatin1String("1.0.0"))
        return Serializer::V1;
    if (vsn == QLatin1String("2.0.0"))
        return Serializer::V2;
    // Any other vsn gives nothing; what follows is up to the caller.
    return std::nullopt;
}

DecodeResult decodeMessage(const QByteArray &frame, Serializer serializer)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(frame, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("malformed message: not JSON")};

    QJsonValue joinRef, ref, topic, event, payload;
    if (serializer == Serializer::V2) {
        // A V2 frame must be an array of exactly five elements; four or six fail.
        if (!doc.isArray() || doc.array().size() != 5)
            return {std::nullopt,
                    QStringLiteral("malformed message: expected [join_ref, ref, topic, event, payload]")};
        const QJsonArray a = doc.array();
        joinRef = a[0], ref = a[1], topic = a[2], event = a[3], payload = a[4];
    } else {
        if (!doc.isObject())
            return {std::nullopt, QStringLiteral("malformed message: expected a JSON object")};
        const QJsonObject o = doc.object();
        joinRef = o.value("join_ref"), ref = o.value("ref"), topic = o.value("topic");
        event = o.value("event"), payload = o.value("payload");
    }

    PhoenixMessage message;
    // joinRef and ref are validated before topic and event, so a bad ref is the reason reported
    // first.
    if (!readRef(joinRef, message.joinRef) || !readRef(ref, message.ref))
        return {std::nullopt, QStringLiteral("malformed message: refs must be strings")};
    if (!topic.isString() || topic.toString().isEmpty())
        return {std::nullopt, QStringLiteral("malformed message: topic must be a non-empty string")};
    if (!event.isString() || event.toString().isEmpty())
        return {std::nullopt, QStringLiteral("malformed message: event must be a non-empty string")};
    // A missing or null payload is accepted and becomes an empty object; any other non-object is
    // refused.
    if (!payload.isObject() && !payload.isUndefined() && !payload.isNull())
        return {std::nullopt, QStringLiteral("malformed message: payload must be an object")};
    message.topic = topic.toString();
    message.event = event.toString();
    message.payload = payload.toObject();
    return {std::move(message), {}};
}

QByteArray encodeMessage(const PhoenixMessage &message, Serializer serializer)
{
    if (serializer == Serializer::V2) {
        const QJsonArray a{refValue(message.joinRef), refValue(message.ref), message.topic, message.event,
                           message.payload};
        return QJsonDocument(a).toJson(QJsonDocument::Compact);
    }
    // V1 always writes "ref", null when absent, but writes "join_ref" only when present. V2 always
    // fills all five positions.
    QJsonObject o{{"ref", refValue(message.ref)},
                  {"topic", message.topic},
                  {"event", message.event},
                  {"payload", message.payload}};
    if (message.joinRef)
        o.insert("join_ref", *message.joinRef);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

PhoenixMessage replyTo(const PhoenixMessage &request, const QString &status, const QJsonObject &response)
{
    // The reply keeps the request's join_ref, ref and topic so the client can match it to its
    // request. Its payload is {"status", "response"}.
    return {request.joinRef, request.ref, request.topic, QStringLiteral("phx_reply"),
            QJsonObject{{"status", status}, {"response", response}}};
}

} // namespace veloria::server::realtime
