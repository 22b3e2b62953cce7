#pragma once
// Problem reports and suggestions, one insert-only row each in `app_feedback`.

#include <QString>
#include <qcoro/qcorotask.h>

namespace veloria {

class FeedbackService
{
public:
    static const QString appVersion;

    // Inserts the trimmed message under category ("problem" or "suggestion"). Throws StateError "User not
    // logged in" when nobody is signed in; backend failures pass through.
    static QCoro::Task<void> submit(QString message, QString category);
};

} // namespace veloria
