#pragma once
// The texts of the check-in card and the streak badge, chosen here so tests reach them without a window.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class HomeWidgetTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // [{mood, text}] in display order; text is the emoji, two spaces and the label.
    Q_PROPERTY(QVariantList moodChoices READ moodChoices CONSTANT)

public:
    using QObject::QObject;

    static QVariantList moodChoices();
    Q_INVOKABLE static QString streakTooltip(bool completedToday);
    Q_INVOKABLE static QString streakDialogText(int current, int best, bool completedToday);
};

} // namespace veloria
