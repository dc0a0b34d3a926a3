// Shows a popup (an option menu's list) above a frame.
#pragma once

#include "CPoint.h"

#include <functional>

namespace mivokit {

class CView;

// The popup is a kit view drawn in a place of its own above the frame: a window of its own on a
// window system, a second image in the offscreen window. Showing it returns at once and never runs
// a nested event loop, so a plug-in editor never blocks its host's GUI thread while a menu is open.
// Mouse events inside the popup go to the view (in the coordinates of its view size). A click
// outside closes the popup, calls `onDismissed` and goes nowhere else. Both are events of the frame
// (IPlatformFrameCallback::platformRunEvent): actions the content or its menu's listener defers run
// when the event has been handled. The content is in no frame and cannot ask for redraws: the
// presenter draws it again after every event it hands to it. One popup at a time.
// GUI thread only.
class IPopupPresenter {
public:
    virtual ~IPopupPresenter() = default;

    // Shows `content` (not in any container) with its top-left corner at `topLeftInFrame` (the
    // frame's kit pixels), drawn at `zoom` device pixels per kit pixel (the frame's zoom). The
    // presenter holds a reference to the content while it is shown, and gives it back when the popup
    // closes, whichever way. `onDismissed` may be empty. False, and nothing shown, when a popup is
    // already open, `content` is null or in a container, or `zoom` is not a finite number above 0.
    virtual bool openPopup(CView* content, const CPoint& topLeftInFrame, double zoom,
                           std::function<void()> onDismissed) = 0;

    // Closes the open popup without calling its onDismissed (the content closes itself this way
    // after a choice). Safe to call from the content's own mouse handler: the content lives on
    // until the handler returns.
    virtual void closePopup() = 0;

    // The view shown, or null.
    virtual CView* getPopupContent() const = 0;
};

} // namespace mivokit
