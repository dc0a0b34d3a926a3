// What the host offers an editor of its window: the native window the editor opens in, the
// keyboard modifiers the host sees, and the host's own handling of mouse events on a parameter's
// control (automation gestures, the host's context menus and its fine-adjust modifiers).
#pragma once

#include "AAXResult.h"

#include <cstdint>

namespace mivoaax {

// What GetNativeWindow holds.
enum class ViewContainerType : std::int32_t {
    None = 0,           // no window: the editor opens no frame
    X11Window = 1,      // an X11 window id (xcb_window_t) in the pointer's bits
    OffscreenFrame = 2, // a kit offscreen window handle (OffscreenWindow::getHandle), for tests
};

// The host's modifier bits, as GetModifiers answers them and the HandleParameterMouse calls take
// them.
enum HostModifier : std::uint32_t {
    kHostModifierShift = 1,
    kHostModifierCommand = 2,         // the platform's command key
    kHostModifierOption = 4,          // Alt
    kHostModifierControl = 8,
    kHostModifierSecondaryButton = 16, // the right mouse button
};

// Owned by the host; valid from the editor's Initialize until DeleteViewContainer. Host GUI thread.
class IViewContainer {
public:
    virtual ViewContainerType GetType() = 0;
    // The window the editor opens in (see ViewContainerType), or null.
    virtual void* GetNativeWindow() = 0;
    // The modifier keys the host sees held now, as host modifier bits; kSuccess.
    virtual Result GetModifiers(std::uint32_t* modifiers) = 0;
    // A mouse event on the control of parameter `id` (modifiers: host modifier bits). kSuccess
    // when the host took the event: the editor then leaves it alone. Any other answer leaves the
    // event to the editor.
    virtual Result HandleParameterMouseDown(const char* id, std::uint32_t modifiers) = 0;
    virtual Result HandleParameterMouseDrag(const char* id, std::uint32_t modifiers) = 0;
    virtual Result HandleParameterMouseUp(const char* id, std::uint32_t modifiers) = 0;

protected:
    ~IViewContainer() = default;
};

} // namespace mivoaax
