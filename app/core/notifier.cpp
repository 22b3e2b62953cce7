/*
 * increment() signals every time; set() signals only when the optional text differs, a change to
 * or from none included.
 */
#include "core/notifier.h"

namespace veloria {

void Notifier::increment()
{
    ++value_;
    emit changed();
}

void TextNotifier::set(std::optional<QString> value)
{
    if (value == value_)
        return;
    value_ = std::move(value);
    emit changed();
}

} // namespace veloria
