#pragma once
// The onboarding page's work: a newly signed-in account without a profile row gets one here, before the
// user can post or comment.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class OnboardingScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OnboardingScreenState(QObject *parent = nullptr);
};

} // namespace veloria
