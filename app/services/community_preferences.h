#pragma once
// The signed-in user's two community alert preferences, kept in the auth user metadata.

#include <qcoro/qcorotask.h>

namespace veloria {

class CommunityPreferences
{
public:
    // Alerts on new community posts: on only when stored as true (off with nobody signed in).
    static bool posts();
    // Alerts on likes, comments and replies: off only when stored as false (on with nobody signed in).
    static bool replies();
    // Writes both keys in one metadata update; a failure reaches the caller.
    static QCoro::Task<void> save(bool posts, bool replies);
};

} // namespace veloria
