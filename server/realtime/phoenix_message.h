#pragma once
// Phoenix channel frames as the official clients send them: serializer 1.0.0 writes each message as a JSON
// object, 2.0.0 as the array [join_ref, ref, topic, event, payload].

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace veloria::server::realtime {

enum class Serializer
{
    V1,
    V2
};

// The serializer a socket asked for with its vsn query parameter; nothing when it names an unknown one.
std::optional<Serializer> serializerForVsn(const QString &vsn);

struct PhoenixMessage
{
    std::optional<QString> joinRef; // absent is JSON null
    std::optional<QString> ref;
    QString topic;
    QString event;
    QJsonObject payload;
};

struct DecodeResult
{
    std::optional<PhoenixMessage> message;
    QString error; // why the frame was refused, when message is empty
};

// Reads one text frame. Refs may be strings or numbers; the payload must be an object.
DecodeResult decodeMessage(const QByteArray &frame, Serializer serializer);

QByteArray encodeMessage(const PhoenixMessage &message, Serializer serializer);

// The reply to a pushed message: event "phx_reply", payload {"status", "response"}.
PhoenixMessage replyTo(const PhoenixMessage &request, const QString &status,
                       const QJsonObject &response = {});

} // namespace veloria::server::realtime
