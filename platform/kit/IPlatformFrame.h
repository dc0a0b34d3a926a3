// The seam between a kit frame and the window system that shows it.
#pragma once

#include "CCursorType.h"
#include "CRect.h"
#include "IDropTarget.h"
#include "MouseEvents.h"
#include "TickCount.h"
#include "VstKeyCode.h"

#include <cairo.h>

#include <cstdint>
#include <functional>

namespace mivokit {

class IPopupPresenter;
class ITimerService;

// What a window system offers a frame: a place to draw, input, the time, timers and popups.
// Implemented once per window system (X11, and the offscreen window of the tests); the frame that
// opened it owns it. Rectangles and points are device pixels of the frame's window: the frame's
// zoom lies between these and the kit's pixels.
// GUI thread only.
class IPlatformFrame {
public:
    virtual ~IPlatformFrame() = default;

    // Marks `rect` to be drawn again; the platform calls the frame's platformDrawRect for it later,
    // never inside this call.
    virtual void invalidRect(const CRect& rect) = 0;

    virtual void setMouseCursor(CCursorType cursor) = 0;

    // The millisecond tick counter, as GetTickCount gives it on Windows: it wraps at 2^32.
    virtual TickCount getTicks() const = 0;

    // The GUI thread's timers, or null when the platform has none.
    virtual ITimerService* getTimerService() = 0;

    // Where option menus show their lists, or null when popups cannot be shown.
    virtual IPopupPresenter* getPopupPresenter() = 0;

    // Hands a key the frame did not use to the window the frame lies in, as a key press of its
    // own; true when it was sent.
    virtual bool postKeyToParent(const VstKeyCode& key) = 0;

    // Resizes the frame's window to width x height (the rectangle's top-left is ignored); true when
    // the window now has that size.
    virtual bool setSize(const CRect& size) = 0;
    virtual CRect getSize() const = 0;

    // Whether key presses and releases over the frame's window come to the frame; off when the frame
    // opens. A frame that does not take them leaves them to the window it lies in, as a plug-in
    // editor that needs no keys leaves them to its host's window.
    virtual void setTakesKeys(bool takesKeys) = 0;

    // Handles, without blocking, what the window system holds for the frame: input, uncovered parts
    // of the window, due timers; then shows what became dirty. Whoever pumps the GUI thread calls
    // it: a program's loop, or a plug-in editor from its host's idle calls. The frame may close
    // inside the call (platformOnWindowLost), deleting this platform frame.
    virtual void pump() = 0;
};

// What the platform calls in the frame: drawing and input. Points are device pixels of the
// frame's window. Results are those of the views (MouseEvents.h, VstKeyCode.h).
// GUI thread only.
class IPlatformFrameCallback {
public:
    virtual ~IPlatformFrameCallback() = default;

    // Draws the frame's pixels inside `updateRect` onto `surface`, whose pixel (0, 0) is the
    // window's top-left corner. Pixels outside the rectangle stay untouched.
    virtual void platformDrawRect(cairo_surface_t* surface, const CRect& updateRect) = 0;

    virtual MouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons) = 0;
    virtual MouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) = 0;
    virtual MouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) = 0;
    // distance: wheel steps, positive away from the user (X button 4).
    virtual bool platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons) = 0;

    virtual std::int32_t platformOnKeyDown(const VstKeyCode& key) = 0;
    virtual std::int32_t platformOnKeyUp(const VstKeyCode& key) = 0;

    virtual DragOperation platformOnDragEnter(const DragEventData& data) = 0;
    virtual DragOperation platformOnDragMove(const DragEventData& data) = 0;
    virtual void platformOnDragLeave(const DragEventData& data) = 0;
    virtual bool platformOnDrop(const DragEventData& data) = 0;

    // Runs `handler` as one event of the frame, for input that reaches the frame's views another
    // way than through the calls above: a popup's own window, and its dismissal. The frame is held
    // alive for the call, and what the views deferred during it runs at its end, as after any other
    // event.
    virtual void platformRunEvent(const std::function<void()>& handler) = 0;

    // The frame's window is gone for good: its window system went away, or the window was destroyed
    // from outside. The frame closes as by its own close(), which deletes the platform frame inside
    // this call; the platform therefore makes it its last call and touches nothing of its own
    // afterwards.
    virtual void platformOnWindowLost() = 0;
};

} // namespace mivokit
