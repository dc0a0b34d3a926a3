// The platform frame of an offscreen window: the frame drawn into an ARGB32 Cairo image, with
// input injected by the test.
#pragma once

#include "CairoHandles.h"
#include "DirtyRegions.h"
#include "IPlatformFrame.h"
#include "IPopupPresenter.h"
#include "ReferenceCounted.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

namespace mivokit {

class CView;
class IDataPackage;
class OffscreenWindow;

// Works as a window would: what the frame invalidates is collected as dirty regions, and painted
// (cleared, then drawn by the frame, clipped to the region) when the pump runs: after every
// injected event, after the clock moved, and before the image is read. A change that was not
// invalidated therefore does not show, as in a real window.
//
// All points are device pixels of the image (the frame's zoom lies between them and kit pixels).
// Popups (option menus) are drawn into an image of their own, placed over the frame at
// getPopupTopLeft(); while one is open, a press on the frame's image closes it and goes nowhere
// else, as with a pointer grab.
// GUI thread only.
class OffscreenPlatformFrame final : public IPlatformFrame, private IPopupPresenter {
public:
    OffscreenPlatformFrame(OffscreenWindow& window, IPlatformFrameCallback& frame, const CRect& size);
    ~OffscreenPlatformFrame() override;
    OffscreenPlatformFrame(const OffscreenPlatformFrame&) = delete;
    OffscreenPlatformFrame& operator=(const OffscreenPlatformFrame&) = delete;

    void invalidRect(const CRect& rect) override;
    void setMouseCursor(CCursorType cursor) override { cursor_ = cursor; }
    TickCount getTicks() const override;
    ITimerService* getTimerService() override;
    IPopupPresenter* getPopupPresenter() override { return this; }
    bool postKeyToParent(const VstKeyCode& key) override;
    bool setSize(const CRect& size) override;
    CRect getSize() const override;
    // Keys are injected by the test whatever this says; it is recorded for the test to read.
    void setTakesKeys(bool takesKeys) override { takesKeys_ = takesKeys; }
    bool takesKeys() const noexcept { return takesKeys_; }
    // Paints what is dirty: the test's clock and injected input stand for the rest.
    void pump() override;

    // Input. Each call is one event of the window system; the frame runs its deferred actions at
    // its end, and the window paints afterwards.
    MouseEventResult mouseDown(const CPoint& where, const CButtonState& buttons = kLButton);
    MouseEventResult mouseUp(const CPoint& where, const CButtonState& buttons = kLButton);
    MouseEventResult mouseMoved(const CPoint& where, const CButtonState& buttons = 0);
    // A press and a release at the same point with the same buttons.
    void click(const CPoint& where, const CButtonState& buttons = kLButton);
    bool wheel(const CPoint& where, float distance, const CButtonState& buttons = 0);
    std::int32_t keyDown(const VstKeyCode& key);
    std::int32_t keyUp(const VstKeyCode& key);
    // A drag of `data` (the caller keeps it alive for the drag).
    DragOperation dragEnter(const CPoint& where, const IDataPackage* data, const CButtonState& buttons = 0);
    DragOperation dragMove(const CPoint& where, const IDataPackage* data, const CButtonState& buttons = 0);
    void dragLeave(const IDataPackage* data);
    bool drop(const CPoint& where, const IDataPackage* data, const CButtonState& buttons = 0);

    // The frame's image (ARGB32), after painting what is dirty. Owned by this platform frame.
    cairo_surface_t* getImage();
    // Paints the dirty regions now.
    void paint();
    // Writes the image (after painting) as a PNG; false when it could not be written.
    bool savePng(const std::filesystem::path& file);

    CCursorType getCursor() const noexcept { return cursor_; }
    // How often the frame asked for a redraw since the frame opened or the count was reset.
    std::size_t getInvalidationCount() const noexcept { return invalidations_; }
    void resetInvalidationCount() noexcept { invalidations_ = 0; }

    // The popup, when one is open: its image (drawn afresh), and where its top-left corner lies
    // over the frame's image.
    bool isPopupOpen() const noexcept { return static_cast<bool>(popupContent_); }
    cairo_surface_t* getPopupImage();
    CPoint getPopupTopLeft() const noexcept;
    // Input into the popup, at points of the popup's image.
    MouseEventResult popupMouseDown(const CPoint& where, const CButtonState& buttons = kLButton);
    MouseEventResult popupMouseUp(const CPoint& where, const CButtonState& buttons = kLButton);
    MouseEventResult popupMouseMoved(const CPoint& where, const CButtonState& buttons = 0);
    void popupClick(const CPoint& where, const CButtonState& buttons = kLButton);

private:
    friend class OffscreenWindow;

    bool openPopup(CView* content, const CPoint& topLeftInFrame, double zoom, std::function<void()> onDismissed) override;
    void closePopup() override;
    CView* getPopupContent() const override;

    // Runs one event: `event` calls into the frame; afterwards the window paints, unless the
    // event closed the frame (and with it this platform frame).
    template <class Event>
    auto runEvent(Event&& event);
    // Runs `call(content, point)` for input into the popup at `whereInPopup` as one event.
    template <class Call>
    MouseEventResult runPopupEvent(const CPoint& whereInPopup, Call&& call);
    // Closes the popup because of a press outside it; true when one was open.
    bool dismissPopup();

    OffscreenWindow* window_;
    IPlatformFrameCallback& frame_;
    CairoSurfacePtr image_;
    DirtyRegions dirty_;
    std::size_t invalidations_ = 0;
    CCursorType cursor_ = CCursorType::Default;
    bool takesKeys_ = false;
    // False once this platform frame is gone, for the event in whose handling it went.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // A press on the frame closed the popup: its release goes nowhere either.
    bool swallowRelease_ = false;

    SharedPointer<CView> popupContent_;
    CPoint popupTopLeftInFrame_;
    double popupZoom_ = 1.0;
    std::function<void()> onPopupDismissed_;
    CairoSurfacePtr popupImage_;
};

} // namespace mivokit
