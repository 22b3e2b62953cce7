#include "features/onboarding/onboarding_screen_state.h"

#include "services/profile_service.h"

namespace veloria {

OnboardingScreenState::OnboardingScreenState(QObject *parent) : QObject(parent)
{
    ProfileService::ensureProfile(); // logs its own failures
}

} // namespace veloria
