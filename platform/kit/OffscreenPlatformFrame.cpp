/*
 * Implements a platform frame with no window: the frame draws into an ARGB32 image, and input
 * comes from direct calls. Input methods hand each event to the frame's callback and then paint
 * the dirty regions, unless the frame was deleted during the event, which a shared alive flag
 * reveals. Invalidations collect in dirty_ and are drawn only by paint, which pump, getImage and
 * the events run. A popup is a held view whose image is drawn on request; while it is open, frame
 * mouse input goes nowhere, and a frame press dismisses it and swallows its release.
 */
#include "OffscreenPlatformFrame.h"

#include "CView.h"
#include "ImageSurface.h"
#include "OffscreenWindow.h"

#include <cmath>
#include <utility>

namespace mivokit {


OffscreenPlatformFrame::OffscreenPlatformFrame(OffscreenWindow& window, IPlatformFrameCallback& frame, const CRect& size)
    : window_(&window), frame_(frame), image_(makeImageSurface(size))
{
    // An unusable size falls back to an empty image rather than leaving the frame without one.
    if (!image_) {
        image_ = makeImageSurface({});
    }
    // The window reaches its frame through this pointer; the destructor clears it again.
    window_->frame_ = this;
}

OffscreenPlatformFrame::~OffscreenPlatformFrame()
{
    *alive_ = false;
    if (window_ != nullptr) {
        window_->frame_ = nullptr;
    }
}

void OffscreenPlatformFrame::invalidRect(const CRect& rect)
{
    // Counted even when the rectangle adds no region, for example when it lies outside the image.
    ++invalidations_;
    dirty_.add(rect, imageSurfaceBounds(image_.get()));
}

TickCount OffscreenPlatformFrame::getTicks() const
{
    // Without a window the clock reads 0, and there are no timers and no posted keys.
    return window_ != nullptr ? window_->getTicks() : 0;
}

ITimerService* OffscreenPlatformFrame::getTimerService()
{
    return window_ != nullptr ? &window_->getTimers() : nullptr;
}

bool OffscreenPlatformFrame::postKeyToParent(const VstKeyCode& key)
{
    if (window_ == nullptr) {
        return false;
    }
    // The key is only queued on the window; nothing delivers it further.
    window_->postedKeys_.push_back(key);
    return true;
}

bool OffscreenPlatformFrame::setSize(const CRect& size)
{
    CairoSurfacePtr image = makeImageSurface(size);
    // On failure the old image and its dirty regions stay as they were.
    if (!image) {
        return false;
    }
    image_ = std::move(image);
    // The old regions belong to the old image; instead, the whole new image is marked dirty so
    // that the next paint redraws all of it.
    dirty_.clear();
    invalidRect(imageSurfaceBounds(image_.get()));
    return true;
}

CRect OffscreenPlatformFrame::getSize() const
{
    return imageSurfaceBounds(image_.get());
}

template <class Event>
auto OffscreenPlatformFrame::runEvent(Event&& event)
{
    // A copy, because the event may delete the frame and alive_ with it; the copy keeps the bool
    // readable afterwards.
    const std::shared_ptr<bool> alive = alive_;
    auto result = event();
    if (*alive) {
        paint();
    }
    return result;
}

MouseEventResult OffscreenPlatformFrame::mouseDown(const CPoint& where, const CButtonState& buttons)
{
    // A press while a popup is open only closes it and calls onDismissed. It reaches no view, and
    // it marks the release of the same click to be dropped.
    if (dismissPopup()) {
        swallowRelease_ = true;
        return kMouseEventNotHandled;
    }
    return runEvent([&] { return frame_.platformOnMouseDown(where, buttons); });
}

MouseEventResult OffscreenPlatformFrame::mouseUp(const CPoint& where, const CButtonState& buttons)
{
    // For example, a click on the frame with a popup open: mouseDown dismisses it and sets
    // swallowRelease_, and mouseUp clears the flag and returns NotHandled.
    if (std::exchange(swallowRelease_, false) || isPopupOpen()) {
        return kMouseEventNotHandled;
    }
    return runEvent([&] { return frame_.platformOnMouseUp(where, buttons); });
}

MouseEventResult OffscreenPlatformFrame::mouseMoved(const CPoint& where, const CButtonState& buttons)
{
    if (isPopupOpen()) {
        return kMouseEventNotHandled;
    }
    return runEvent([&] { return frame_.platformOnMouseMoved(where, buttons); });
}

void OffscreenPlatformFrame::click(const CPoint& where, const CButtonState& buttons)
{
    // Copied before the press, whose handler may close the frame; in that case the release is
    // skipped.
    const std::shared_ptr<bool> alive = alive_;
    mouseDown(where, buttons);
    if (*alive) {
        mouseUp(where, buttons);
    }
}

bool OffscreenPlatformFrame::wheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (isPopupOpen()) {
        return false;
    }
    return runEvent([&] { return frame_.platformOnMouseWheel(where, distance, buttons); });
}

std::int32_t OffscreenPlatformFrame::keyDown(const VstKeyCode& key)
{
    return runEvent([&] { return frame_.platformOnKeyDown(key); });
}

std::int32_t OffscreenPlatformFrame::keyUp(const VstKeyCode& key)
{
    return runEvent([&] { return frame_.platformOnKeyUp(key); });
}

DragOperation OffscreenPlatformFrame::dragEnter(const CPoint& where, const IDataPackage* data, const CButtonState& buttons)
{
    return runEvent([&] { return frame_.platformOnDragEnter({data, where, buttons}); });
}

DragOperation OffscreenPlatformFrame::dragMove(const CPoint& where, const IDataPackage* data, const CButtonState& buttons)
{
    return runEvent([&] { return frame_.platformOnDragMove({data, where, buttons}); });
}

void OffscreenPlatformFrame::dragLeave(const IDataPackage* data)
{
    runEvent([&] {
        // A leave carries no point and no buttons.
        frame_.platformOnDragLeave({data, {}, {}});
        // The 0 only gives runEvent a value to return.
        return 0;
    });
}

bool OffscreenPlatformFrame::drop(const CPoint& where, const IDataPackage* data, const CButtonState& buttons)
{
    return runEvent([&] { return frame_.platformOnDrop({data, where, buttons}); });
}

void OffscreenPlatformFrame::pump()
{
    // There is no window system to read here, so pumping only paints what became dirty.
    paint();
}

void OffscreenPlatformFrame::paint()
{
    // Regions invalidated while painting are painted in the next paint, as a window would.
    for (const CRect& region : dirty_.take()) {
        clearImageRect(image_.get(), region);
        frame_.platformDrawRect(image_.get(), region);
    }
    // Completes Cairo's pending drawing before a caller reads the pixels.
    cairo_surface_flush(image_.get());
}

cairo_surface_t* OffscreenPlatformFrame::getImage()
{
    // Paints first, so the image shows every invalidation made so far.
    paint();
    return image_.get();
}

bool OffscreenPlatformFrame::savePng(const std::filesystem::path& file)
{
    return cairo_surface_write_to_png(getImage(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool OffscreenPlatformFrame::openPopup(CView* content, const CPoint& topLeftInFrame, double zoom,
                                       std::function<void()> onDismissed)
{
    if (popupContent_ || content == nullptr || content->getParentView() != nullptr || !std::isfinite(zoom) ||
        zoom <= 0) {
        return false;
    }
    // Takes a reference to the content; closePopup gives it back.
    popupContent_ = SharedPointer<CView>(content);
    popupTopLeftInFrame_ = topLeftInFrame;
    popupZoom_ = zoom;
    onPopupDismissed_ = std::move(onDismissed);
    return true;
}

void OffscreenPlatformFrame::closePopup()
{
    // Cleared first, so closing this way never calls onDismissed.
    onPopupDismissed_ = nullptr;
    popupImage_.reset();
    popupContent_.reset();
}

CView* OffscreenPlatformFrame::getPopupContent() const
{
    return popupContent_.get();
}

bool OffscreenPlatformFrame::dismissPopup()
{
    if (!isPopupOpen()) {
        return false;
    }
    // Moved out before closePopup clears it, and called once the popup is gone, so the handler
    // already sees no popup.
    std::function<void()> onDismissed = std::move(onPopupDismissed_);
    closePopup();
    if (onDismissed) {
        // Runs as an event of the frame, then paints like any other event.
        runEvent([&] {
            frame_.platformRunEvent(onDismissed);
            return 0;
        });
    }
    return true;
}

CPoint OffscreenPlatformFrame::getPopupTopLeft() const noexcept
{
    // The popup's origin in device pixels: kit point (50, 20) at zoom 1.5 is (75, 30).
    return {popupTopLeftInFrame_.x * popupZoom_, popupTopLeftInFrame_.y * popupZoom_};
}

cairo_surface_t* OffscreenPlatformFrame::getPopupImage()
{
    // Redrawn on every call, so the image shows the content's current state; the previous image is
    // released here.
    popupImage_ = popupContent_ ? drawPopupImage(*popupContent_, popupZoom_) : nullptr;
    return popupImage_.get();
}

template <class Call>
MouseEventResult OffscreenPlatformFrame::runPopupEvent(const CPoint& whereInPopup, Call&& call)
{
    if (!popupContent_) {
        return kMouseEventNotHandled;
    }
    // The content may close the popup in its handler; it lives on until the handler returns.
    const SharedPointer<CView> content = popupContent_;
    const CPoint where = popupPointToContent(*content, popupZoom_, whereInPopup);
    // platformRunEvent makes the handler an event of the frame, so its deferred actions run at its
    // end; runEvent then paints the frame.
    return runEvent([&] {
        MouseEventResult result = kMouseEventNotHandled;
        frame_.platformRunEvent([&] { result = call(*content, where); });
        return result;
    });
}

MouseEventResult OffscreenPlatformFrame::popupMouseDown(const CPoint& where, const CButtonState& buttons)
{
    return runPopupEvent(where, [&](CView& content, const CPoint& at) { return content.onMouseDown(at, buttons); });
}

MouseEventResult OffscreenPlatformFrame::popupMouseUp(const CPoint& where, const CButtonState& buttons)
{
    return runPopupEvent(where, [&](CView& content, const CPoint& at) { return content.onMouseUp(at, buttons); });
}

MouseEventResult OffscreenPlatformFrame::popupMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    return runPopupEvent(where, [&](CView& content, const CPoint& at) { return content.onMouseMoved(at, buttons); });
}

void OffscreenPlatformFrame::popupClick(const CPoint& where, const CButtonState& buttons)
{
    const std::shared_ptr<bool> alive = alive_;
    popupMouseDown(where, buttons);
    if (*alive) {
        popupMouseUp(where, buttons);
    }
}

} // namespace mivokit
