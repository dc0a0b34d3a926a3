/*
 * Records every box shown, then answers with the next queued button; with the queue empty, it
 * answers as Escape would: Cancel, or OK in an OK box.
 */
#include "ScriptedMessageBox.h"

namespace mivodesktop {

MessageBoxButton ScriptedMessageBox::show(const std::string& caption, const std::string& text, MessageBoxKind kind)
{
    shown_.push_back({caption, text, kind});
    if (answers_.empty()) {
        return kind == MessageBoxKind::Ok ? MessageBoxButton::Ok : MessageBoxButton::Cancel;
    }
    const MessageBoxButton button = answers_.front();
    answers_.pop_front();
    return button;
}

} // namespace mivodesktop
