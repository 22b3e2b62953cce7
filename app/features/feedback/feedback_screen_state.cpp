/*
 * Backs the feedback form. The category accepts only two values, and the message is trimmed and
 * checked before anything is sent. runSubmit sets sending around one submit call. On success
 * sending stays true, so the form cannot send twice, and sent() lets the view show its thank-you;
 * finish() then pops the page.
 */
#include "features/feedback/feedback_screen_state.h"

#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/feedback_service.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace veloria {

FeedbackScreenState::FeedbackScreenState(QObject *parent) : QObject(parent) {}

void FeedbackScreenState::setCategory(const QString &value)
{
    // Any other value is dropped, and since the starting value is "problem", the category is
    // always "problem" or "suggestion".
    if (value == categoryValue || (value != u"problem"_s && value != u"suggestion"_s))
        return;
    categoryValue = value;
    emit categoryChanged();
}

void FeedbackScreenState::setMessageText(const QString &value)
{
    if (value == typed)
        return;
    typed = value;
    emit messageTextChanged();
}

void FeedbackScreenState::setSending(bool value)
{
    if (value == busy)
        return;
    busy = value;
    emit sendingChanged();
}

QCoro::Task<void> FeedbackScreenState::runSubmit()
{
    if (busy)
        co_return;
    const QString text = typed.trimmed();
    // Four characters or fewer after trimming are rejected: "  ok  " trims to two and fails, while
    // "hi there" passes.
    if (text.size() <= 4) {
        emit message(u"Please add a little more detail."_s, messageDurationMs);
        co_return;
    }
    StillShown shown(this);
    setSending(true);
    try {
        co_await FeedbackService::submit(text, categoryValue);
    } catch (const std::exception &error) {
        qDebug().noquote() << u"FEEDBACK ERROR: "_s + errorText(error);
        if (!shown)
            co_return;
        emit message(u"Could not send feedback. Please try again."_s, messageDurationMs);
        setSending(false);
        co_return;
    }
    if (shown)
        emit sent();
}

void FeedbackScreenState::finish()
{
    Navigator::instance()->pop();
}

} // namespace veloria
