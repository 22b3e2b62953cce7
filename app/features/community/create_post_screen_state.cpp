/*
 * Backs the post editor. The setters keep content, category and visibility and emit a change
 * signal only on a real change. editMode follows a non-empty post id and picks the title, heading
 * and button text. publish() trims the text and either updates the existing post or creates a new
 * one. A success pops the screen with true; a failure keeps the text and shows publishFailed.
 */
#include "create_post_screen_state.h"

#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/community_service.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

// This order is the order categories() returns and the index categoryIndex() gives; each value is
// what is stored, each label what is shown.
const QList<std::pair<QString, QString>> categoryLabels = {
    {u"general"_s, u"General"_s},
    {u"prayer"_s, u"Prayer Request"_s},
    {u"praise"_s, u"Praise Report"_s},
    {u"reflection"_s, u"Reflection"_s},
};

} // namespace

const QString CreatePostScreenState::publishFailed =
    u"Could not share your post. Your text is still here; please try again."_s;

CreatePostScreenState::CreatePostScreenState(QObject *parent) : QObject(parent) {}

void CreatePostScreenState::setPostId(const QString &value)
{
    if (value == id)
        return;
    id = value;
    emit modeChanged();
}

void CreatePostScreenState::setContent(const QString &value)
{
    if (value == text)
        return;
    text = value;
    emit contentChanged();
}

void CreatePostScreenState::setCategory(const QString &value)
{
    if (value == kind)
        return;
    kind = value;
    emit categoryChanged();
}

void CreatePostScreenState::setVisibility(const QString &value)
{
    if (value == audience)
        return;
    audience = value;
    emit visibilityChanged();
}

QString CreatePostScreenState::title() const
{
    return editMode() ? u"Edit Post"_s : u"Create Post"_s;
}

QString CreatePostScreenState::heading() const
{
    return editMode() ? u"Edit your post"_s : u"Share with the community"_s;
}

QString CreatePostScreenState::buttonText() const
{
    return editMode() ? u"Save Changes"_s : u"Post"_s;
}

QVariantList CreatePostScreenState::categories() const
{
    QVariantList list;
    for (const auto &[value, label] : categoryLabels)
        list.append(QVariantMap{{u"value"_s, value}, {u"label"_s, label}});
    return list;
}

int CreatePostScreenState::categoryIndex() const
{
    for (int i = 0; i < categoryLabels.size(); ++i)
        if (categoryLabels[i].first == kind)
            return i;
    // A category that is not in the list gives -1.
    return -1;
}

QCoro::Task<void> CreatePostScreenState::publish()
{
    StillShown shown(this);
    // Focus is dropped before the busy and blank checks, so the keyboard closes even when the
    // press is ignored or rejected.
    emit clearFocus();
    if (busy)
        co_return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        emit message(u"Write something before posting."_s, 4000);
        co_return;
    }
    busy = true;
    emit publishingChanged();
    try {
        if (editMode())
            co_await CommunityService::updatePost(id, trimmed, kind, audience);
        else
            co_await CommunityService::createPost(trimmed, kind, audience);
        if (!shown)
            co_return;
        // Popping with true tells the screen that pushed this one that the post was stored.
        Navigator::instance()->pop(true);
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Post failed: "_s + errorText(error);
        if (!shown)
            co_return;
        emit message(publishFailed, 4000);
    }
    // Reached after both success and failure; busy is reset only while the state still exists,
    // which re-enables the button after a failure.
    if (!shown)
        co_return;
    busy = false;
    emit publishingChanged();
}

} // namespace veloria
