// The root of a view tree: the container that fills a window.
#pragma once

#include "CCursorType.h"
#include "CViewContainer.h"
#include "IPlatformFrame.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace mivokit {

class IPopupPresenter;
class ITimerService;
class VSTGUIEditorInterface;

// A container that owns a platform frame (the window system's side) while it is open, draws the
// tree into it and hands the platform's input to the views.
//
// Sizes: the frame's own rectangle, (0, 0, width, height), is in device pixels of its window. Its
// children lie in kit pixels: device pixels divided by the zoom factor (1 at construction).
//
// Input:
// - Mouse: the topmost visible, mouse-enabled view under the pointer takes a press first; one that
//   does not handle it passes it to what lies below. While a modal view is set, it takes every
//   mouse event, wherever the pointer is, and nothing under it sees any.
// - Keys: the focus view first, then the containers around it up to the frame (or up to the modal
//   view while one is set, which takes the keys when the focus lies outside it). A frame subclass
//   can override platformOnKeyDown, the platform's entry, to do more with a key that no view took
//   (for example hand it to the parent window through the platform frame).
// - Drags: the deepest drop target under the pointer (IDropTarget.h).
// - Popups: input into an option menu's popup, and its dismissal, come as events of the frame too
//   (platformRunEvent), so that what a menu's listener defers runs after its choice is handled.
// After each platform event, the actions deferred during it run, once each, in order.
//
// Reference counting: frames are views; whoever makes one releases it with forget(). close() only
// closes the window: the views stay in the frame until they are removed or the frame is released.
// GUI thread only: the thread that made or last opened the frame.
class CFrame : public CViewContainer, public IPlatformFrameCallback {
public:
    using ModalViewSessionId = std::uint32_t; // 0 is never a session

    explicit CFrame(const CRect& size, VSTGUIEditorInterface* editor = nullptr);
    ~CFrame() override;
    CFrame(const CFrame&) = delete;
    CView* newCopy() const override { return nullptr; }

    // Opens the frame in the window `parent` (an offscreen window's handle, or what the installed
    // platform factory understands, such as an X11 window id). False when already open or when no
    // platform frame can be made for `parent`.
    bool open(void* parent);
    // Closes the window; the views stay. A press or a drag in progress is dropped (a drop target
    // is told the drag left). Does nothing when not open.
    void close();
    bool isOpen() const noexcept { return platformFrame_ != nullptr; }
    // Lets the window system handle what it holds for the frame (IPlatformFrame::pump): input,
    // timers, drawing. The frame may close inside the call when its window is gone. Does nothing
    // when not open.
    void pump();
    IPlatformFrame* getPlatformFrame() const noexcept { return platformFrame_.get(); }
    VSTGUIEditorInterface* getEditor() const noexcept { return editor_; }

    // Sets the frame's size in device pixels and resizes the window; false, changing nothing, for
    // a negative or non-finite size or when the window refuses.
    bool setSize(CCoord width, CCoord height);
    void setViewSize(const CRect& size, bool invalidate = true) override;

    // Device pixels per kit pixel. setZoom keeps the kit size, resizes the frame (and its window)
    // by the new factor and redraws everything; false, changing nothing, for a factor that is not a
    // finite number above 0 or a size the window refuses.
    double getZoom() const noexcept { return zoom_; }
    bool setZoom(double zoom);

    // Makes `view` the modal view: it is added as the topmost child (the frame holds a reference of
    // its own while the session lasts) and takes all mouse input until its session ends. Sessions
    // nest; the latest one's view is the modal view. Returns the session's id, or 0 (nothing
    // changed) when `view` is null or already in a container.
    ModalViewSessionId beginModalViewSession(CView* view);
    // Ends the session `id`: its view is removed and the frame's reference given back. False, with
    // nothing changed, for an id that is not a running session.
    bool endModalViewSession(ModalViewSessionId id);
    // The view of the latest running session, or null.
    CView* getModalView() const noexcept;

    // Runs `action` once after the platform event being handled (and the actions deferred before
    // it); outside event handling, runs it at once.
    void doAfterEventProcessing(std::function<void()> action);
    bool inEventProcessing() const noexcept { return eventDepth_ > 0; }

    // The platform's millisecond tick count (wrapping at 2^32; see TickCount.h), 0 when not open.
    TickCount getTicks() const;
    // The platform's timers, or null when not open.
    ITimerService* getTimerService() const;
    // Where option menus show their lists, or null.
    IPopupPresenter* getPopupPresenter() const;

    // Whether the frame's window takes key presses (IPlatformFrame::setTakesKeys). Off unless asked;
    // the choice is kept across close and open.
    void setTakesKeys(bool takesKeys);
    bool takesKeys() const noexcept { return takesKeys_; }

    void setCursor(CCursorType cursor);
    CCursorType getCursor() const noexcept { return cursor_; }

    // The view that takes keys first, or null. A view that is not in this frame is refused.
    void setFocusView(CView* view);
    CView* getFocusView() const noexcept { return focusView_; }

    // True on the frame's GUI thread.
    bool isOnGuiThread() const noexcept { return std::this_thread::get_id() == guiThread_; }

    CFrame* asFrame() const noexcept override { return const_cast<CFrame*>(this); }

    void invalidRect(const CRect& rect) override;
    CPoint toLocal(const CPoint& inParent) const override;
    CRect toParent(const CRect& local) const override;
    CRect getLocalBounds() const override;
    void drawRect(CDrawContext& context, const CRect& updateRect) override;

    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    std::int32_t onKeyDown(const VstKeyCode& key) override;
    std::int32_t onKeyUp(const VstKeyCode& key) override;

    void platformDrawRect(cairo_surface_t* surface, const CRect& updateRect) override;
    MouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) override;
    bool platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    std::int32_t platformOnKeyDown(const VstKeyCode& key) override;
    std::int32_t platformOnKeyUp(const VstKeyCode& key) override;
    DragOperation platformOnDragEnter(const DragEventData& data) override;
    DragOperation platformOnDragMove(const DragEventData& data) override;
    void platformOnDragLeave(const DragEventData& data) override;
    bool platformOnDrop(const DragEventData& data) override;
    void platformRunEvent(const std::function<void()>& handler) override;
    void platformOnWindowLost() override;

protected:
    // Marks one platform event: holds the frame alive and runs the deferred actions at its end.
    class EventScope {
    public:
        explicit EventScope(CFrame& frame);
        ~EventScope();
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;

    private:
        CFrame& frame_;
        SharedPointer<CFrame> keepAlive_;
    };

private:
    friend class CViewContainer;
    friend class CView;

    struct ModalSession {
        ModalViewSessionId id;
        CView* view;
    };

    // Forgets every pointer the frame keeps to `view` or a view inside it. `viewIsAlive` is false
    // when the view is being deleted (no calls into it then).
    void onViewLeaving(CView* view, bool viewIsAlive) noexcept;
    void runDeferredActions();
    std::int32_t dispatchKey(const VstKeyCode& key, bool down);
    // The drop target under `where` (device pixels), with its view and the point in the view's
    // parent's coordinates.
    IDropTarget* findTarget(const CPoint& where, CView*& targetView, CPoint& whereInTargetParent);
    // Finds the drop target under `where` (device pixels) and keeps it as the current one,
    // telling the old one it was left and the new one it was entered. Returns the new target's
    // answer, or None without a target.
    DragOperation trackDrag(const DragEventData& data, bool entering);
    void leaveDragTarget();

    std::unique_ptr<IPlatformFrame> platformFrame_;
    VSTGUIEditorInterface* editor_;
    std::thread::id guiThread_;
    double zoom_ = 1.0;
    std::vector<ModalSession> modalSessions_;
    ModalViewSessionId lastSessionId_ = 0;
    std::deque<std::function<void()>> deferredActions_;
    int eventDepth_ = 0;
    CCursorType cursor_ = CCursorType::Default;
    bool takesKeys_ = false;
    CView* focusView_ = nullptr;
    // The drop target of the drag in progress, the view it belongs to, the point last sent to it
    // and its last answer.
    IDropTarget* dragTarget_ = nullptr;
    CView* dragTargetView_ = nullptr;
    DragEventData lastDragData_;
    DragOperation lastDragAnswer_ = DragOperation::None;
};

} // namespace mivokit
