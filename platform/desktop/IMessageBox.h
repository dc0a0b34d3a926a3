// Modal message boxes: a caption, a text and one or two buttons.
#pragma once

#include <string>

namespace mivodesktop {

enum class MessageBoxKind {
    Ok,          // one button, OK
    RetryCancel, // Retry (the default) and Cancel
};

// The button that closed the box. Escape, and closing the window, answer Cancel in a Retry/Cancel
// box and OK in an OK box.
enum class MessageBoxButton { Ok, Retry, Cancel };

// GUI thread only. show() returns only when the box is closed; while it is open the program's
// timers keep running (the box pumps the GUI thread itself), so code that a timer runs may find a
// box already open and must not open another for the same question.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;

    // Caption and text are UTF-8 (bytes that are not show as U+FFFD); the text may hold several
    // lines.
    virtual MessageBoxButton show(const std::string& caption, const std::string& text, MessageBoxKind kind) = 0;
};

} // namespace mivodesktop
