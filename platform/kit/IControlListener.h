// What a control tells whoever listens to it.
#pragma once

#include "MouseEvents.h"

#include <cstdint>

namespace mivokit {

class CControl;

// GUI thread only. Calls come from inside the control's own event handling: a listener may change
// the tree, but must not delete the control (the kit holds it for the length of the event).
class IControlListener {
public:
    virtual ~IControlListener() = default;

    // The user changed the control's value.
    virtual void valueChanged(CControl* control) = 0;
    // A click with modifier keys; a non-zero answer means the listener took it and the control
    // does nothing more with it.
    virtual std::int32_t controlModifierClicked(CControl* /*control*/, CButtonState /*buttons*/) { return 0; }
    // A gesture that changes the value starts and ends (a slider drag, a button press).
    virtual void controlBeginEdit(CControl* /*control*/) {}
    virtual void controlEndEdit(CControl* /*control*/) {}
    // The control's tag is about to change, and has changed.
    virtual void controlTagWillChange(CControl* /*control*/) {}
    virtual void controlTagDidChange(CControl* /*control*/) {}
};

} // namespace mivokit
