// Message boxes on X, drawn with the kit.
#pragma once

#include "IMessageBox.h"

#include <xcb/xcb.h>

#include <string>

namespace mivokit {

class XcbModalWait;

// Shows each box as a small top-level window of its own (a kit frame on its own connection): a
// dialog that cannot be resized, centred on the screen, above other windows, with the keyboard
// focus. A text too long for the screen's height scrolls in a box 40 pixels short of the screen's
// edges at the top and the bottom (MessageBoxContent::limitHeight). show() runs a nested pump until the box is answered: the box takes input, while `wait`
// keeps the program's windows drawn and their timers firing with their input ignored. Escape and
// the window manager's close button answer Cancel (OK in an OK box); Tab, Shift+Tab and the
// arrows move the focus between the buttons, and Return, Enter and Space answer the focused one
// (MessageBoxContent).
// GUI thread only.
class XcbMessageBox final : public mivodesktop::IMessageBox {
public:
    // `windowClass` is the class name the boxes' windows carry (WM_CLASS), the program's own.
    XcbMessageBox(XcbModalWait& wait, std::string windowClass);

    // Cancel (OK in an OK box) when no window could be opened.
    mivodesktop::MessageBoxButton show(const std::string& caption, const std::string& text,
                                       mivodesktop::MessageBoxKind kind) override;

private:
    XcbModalWait& wait_;
    std::string windowClass_;
};

} // namespace mivokit
