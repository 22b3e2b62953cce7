/*
 * Builds the display strings for the check-in mood picker and the streak badge from
 * FaithCheckInModel's mood list and the streak numbers; every function is static and keeps no
 * state.
 */
#include "home_widget_texts.h"

#include "models/faith_check_in_model.h"

#include <QVariantMap>

namespace veloria {

QVariantList HomeWidgetTexts::moodChoices()
{
    QVariantList choices;
    // Adds one choice per mood, in the order moods() returns.
    for (const QString &mood : FaithCheckInModel::moods())
        choices.append(
            QVariantMap{{QStringLiteral("mood"), mood},
                        {QStringLiteral("text"), FaithCheckInModel::emojiFor(mood) + QStringLiteral("  ") +
                                                     FaithCheckInModel::labelFor(mood)}});
    return choices;
}

QString HomeWidgetTexts::streakTooltip(bool completedToday)
{
    return completedToday ? QStringLiteral("Today complete")
                          : QStringLiteral("Complete a meaningful activity");
}

QString HomeWidgetTexts::streakDialogText(int current, int best, bool completedToday)
{
    // For example, current 3, best 7 and completed gives "You completed today. Current streak: 3
    // days. Best: 7 days."; there is no singular "day".
    if (completedToday)
        return QStringLiteral("You completed today. Current streak: %1 days. Best: %2 days.")
            .arg(current)
            .arg(best);
    // When today is not complete, the text lists the activities that count, then the same two
    // numbers.
    return QStringLiteral(
               "Complete Word Focus, a journal entry, save a verse, or finish a planner task today.\n\n"
               "Current: %1 days \u00B7 Best: %2 days")
        .arg(current)
        .arg(best);
}

} // namespace veloria
