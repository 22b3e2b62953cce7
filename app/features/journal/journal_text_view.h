#pragma once
// QML singleton JournalText: journal markup as rich text for a Text item, in the colour the view draws
// unmarked text with.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class JournalTextView : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(JournalText)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString richText(const QString &text, const QColor &baseColor) const;
    // "JournalFormatAction.bold" and so on.
    Q_INVOKABLE QString formatActionName(int action) const;
};

} // namespace veloria
