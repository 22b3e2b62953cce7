#pragma once
// Character limits for QML inputs (TextLimit.count(text), TextLimit.cut(text, limit)); see core/text_limit.h.

#include "core/text_limit.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class TextLimit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE int count(const QString &text) const { return characterCount(text); }
    Q_INVOKABLE QString cut(const QString &text, int limit) const { return cutToCharacters(text, limit); }
};

} // namespace veloria
