// A kit frame's window on an X server.
#pragma once

#include "CairoHandles.h"
#include "DirtyRegions.h"
#include "IPlatformFrame.h"
#include "IPopupPresenter.h"
#include "ReferenceCounted.h"
#include "TimerQueue.h"
#include "XcbConnection.h"
#include "XcbEventSource.h"
#include "XcbHeldKeys.h"
#include "XcbMouseInput.h"
#include "XcbWindowManagerHints.h"

#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace mivokit {

class CView;
class XcbCursors;
class XcbKeyboard;
class XcbPopupWindow;
class XcbWindowSurface;
class XdndTarget;

// The platform frame of a kit frame on X, over XCB. Each one opens its own connection to the
// server, so a plug-in editor in a host's process shares nothing with the host's own connection:
// its window is made a child of the window id the host handed over (effEditOpen), or a top-level
// window on the root.
//
// Drawing: the frame draws into an offscreen image; dirty rectangles (and parts of the window the
// server reports uncovered) are copied from it into the window, which is never cleared first (no
// flicker).
//
// Input: presses, releases and moves of the pointer become the kit's mouse events with their
// button-state bits (X buttons 4 and 5 are the wheel); keys come only while the owner asks for them
// (setTakesKeys): until then the window selects no key events, and X passes key presses over it on
// to the parent window. A key already down when the window begins to take keys, or takes the
// focus, for another window reaches no view until it has been let go (XcbHeldKeys). A held key's
// server repeats reach the views as presses without releases. postKeyToParent sends a key press of
// its own to the parent window.
//
// Popups (option menus) are override-redirect windows holding a pointer grab; a press outside the
// list closes it (the press goes nowhere else), and input into the list and the dismissal are
// events of the frame (platformRunEvent).
//
// Pumping: pump() never blocks. It handles the queued events, fires due timers and copies what
// became dirty. A plug-in editor is pumped from its host's idle calls; a program that owns its loop
// waits on the connection with the next timer's deadline as its timeout (XcbEventSource).
//
// A broken connection, or a window destroyed from outside, closes the frame at the next pump
// (platformOnWindowLost); the process goes on.
//
// A top-level frame is a program's own window: it is mapped at its first pump, so that its owner
// can give the window manager its title, class, icon and state before it shows. It takes the
// window manager's close button (WM_DELETE_WINDOW, handed to the close handler) and files dragged
// onto it from other programs (XdndTarget, also for drops over windows inside it).
//
// Threads: every X call happens on the GUI thread (the one that made the frame). invalidRect alone
// may be called from any thread: elsewhere it only sets a flag, and the next pump redraws the whole
// window.
class XcbPlatformFrame final : public IPlatformFrame, public XcbEventSource, private IPopupPresenter {
public:
    // Connects to `displayName` (null: $DISPLAY) and makes a window of `size` (device pixels, its
    // top-left corner ignored; at least 1 x 1) at (0, 0) of `parent`, or a top-level window when
    // `parent` is 0, and shows it. Null when no server answers, or `parent` is no window of it.
    static std::unique_ptr<XcbPlatformFrame> create(IPlatformFrameCallback& frame, const CRect& size,
                                                    xcb_window_t parent, const char* displayName = nullptr);
    // Destroys the window (and a popup's) and closes the connection, after the server has handled
    // all of it (one round trip).
    ~XcbPlatformFrame() override;
    XcbPlatformFrame(const XcbPlatformFrame&) = delete;
    XcbPlatformFrame& operator=(const XcbPlatformFrame&) = delete;

    void invalidRect(const CRect& rect) override;
    void setMouseCursor(CCursorType cursor) override;
    // Milliseconds of the monotonic clock, cut to 32 bits (the same counter as GetTickCount's
    // stand-in). Any thread.
    TickCount getTicks() const override;
    // Timers fired by pump().
    ITimerService* getTimerService() override;
    IPopupPresenter* getPopupPresenter() override;
    // A key press of `key` sent to the parent window (a frame inside another window only): the
    // key code the server's keyboard map has for the key's keysym, with Shift where the map needs
    // it and the key's modifiers. Like a key press over the parent, it goes on up to the nearest
    // window some client takes key presses on. False for a top-level frame, a key the map lacks,
    // or when the server refused it.
    bool postKeyToParent(const VstKeyCode& key) override;
    bool setSize(const CRect& size) override;
    CRect getSize() const override;
    void setTakesKeys(bool takesKeys) override;
    void pump() override;

    int getFd() const override;
    bool hasQueuedEvents() override;
    std::optional<std::uint32_t> getMsUntilNextTimer() const override;

    xcb_window_t getWindow() const noexcept { return window_; }
    // The window the frame lies in (the root for a top-level frame).
    xcb_window_t getParentWindow() const noexcept { return parent_; }
    // The popup's window while one is shown, else XCB_WINDOW_NONE.
    xcb_window_t getPopupWindow() const noexcept;
    // True once the server has shown the window (its first exposure was answered).
    bool hasBeenShown() const noexcept { return shown_; }
    // Sends what is buffered and waits until the server has handled it, drawing included (one
    // round trip); false when the connection is broken.
    bool sync();

    // True for a program's own window on the root (parent 0 at create).
    bool isTopLevel() const noexcept { return topLevel_; }
    // The window-manager properties of a top-level frame (title, class, icon, type, position);
    // null for a frame inside another window.
    XcbWindowManagerHints* getWindowManagerHints() noexcept { return hints_.get(); }
    // Keeps a top-level window at its size (setSize moves the limits with it): the window manager
    // offers no resizing. Nothing for a frame inside another window.
    void setFixedSize(bool fixed);
    // Keeps a top-level window above other windows, or no longer (XcbWindowManagerHints::
    // setAlwaysOnTop: the property before the window is mapped, a request to the window manager
    // afterwards). Nothing for a frame inside another window.
    void setAlwaysOnTop(bool above);
    // What the window manager's close button does: `handler` runs as an event of the frame (and may
    // close it). Without a handler the button does nothing.
    void setCloseHandler(std::function<void()> handler);
    // Gives the window the keyboard focus once it is shown.
    void requestFocus();
    // While set, pointer and key input to the frame's windows is dropped and drags are refused,
    // while drawing and timers go on: the program's windows behind a modal box or a chooser.
    void setIgnoresInput(bool ignores) noexcept { ignoresInput_ = ignores; }
    bool ignoresInput() const noexcept { return ignoresInput_; }
    XcbConnection& getConnection() noexcept { return *connection_; }

private:
    XcbPlatformFrame(IPlatformFrameCallback& frame, std::unique_ptr<XcbConnection> connection, xcb_window_t window,
                     xcb_window_t parent, xcb_visualtype_t* visual, int width, int height);

    // IPopupPresenter
    bool openPopup(CView* content, const CPoint& topLeftInFrame, double zoom, std::function<void()> onDismissed) override;
    void closePopup() override;
    CView* getPopupContent() const override;

    // The next event: the one looked at by hasQueuedEvents, else one from the connection.
    XcbReplyPtr<xcb_generic_event_t> nextEvent();
    void dispatch(xcb_generic_event_t* event);
    void onButtonPress(const xcb_button_press_event_t& event);
    void onButtonRelease(const xcb_button_release_event_t& event);
    void onMotion(const xcb_motion_notify_event_t& event);
    void onKey(const xcb_key_press_event_t& event, bool down);
    // Whether the next event is the press of a server repeat that `release` begins.
    bool isRepeatRelease(const xcb_key_release_event_t& release);
    void onPopupPress(const xcb_button_press_event_t& event);
    void onPopupRelease(const xcb_button_release_event_t& event);
    // Runs `call(content, point in content coordinates)` for pointer input at `xOnScreen`,
    // `yOnScreen` as one event of the frame, then draws the popup again (it is in no frame).
    template <class Call>
    void runPopupEvent(int xOnScreen, int yOnScreen, Call&& call);
    // Closes the popup for a press outside it and tells whoever opened it.
    void dismissPopup();
    void showPopup();
    // Draws the dirty regions into the image and copies them, and what the server uncovered, into
    // the window.
    void paint();
    std::uint32_t windowEventMask() const noexcept;
    // Tells the frame its window is gone; this platform frame is deleted inside the call.
    void loseWindow();
    bool isGone() const noexcept;
    CRect bounds() const noexcept;
    // Handles a client message or selection answer: the close button or a drag.
    void onWindowManagerEvent(xcb_generic_event_t* event);

    IPlatformFrameCallback& frame_;
    std::unique_ptr<XcbConnection> connection_;
    xcb_window_t window_;
    xcb_window_t parent_;
    bool topLevel_;
    std::unique_ptr<XcbKeyboard> keyboard_;
    std::unique_ptr<XcbCursors> cursors_;
    CairoSurfacePtr image_;
    std::unique_ptr<XcbWindowSurface> windowSurface_;
    // Regions the frame must draw again, and regions only to be copied again (uncovered).
    DirtyRegions dirty_;
    DirtyRegions uncovered_;
    std::atomic<bool> redrawRequested_{false};
    std::thread::id guiThread_;
    // Shared, so that the queue outlives a timer callback that closes the frame.
    std::shared_ptr<TimerQueue> timers_;
    bool takesKeys_ = false;
    XcbHeldKeys heldKeys_; // down when the window began to take keys
    bool mapped_ = false;
    bool fixedSize_ = false;
    bool ignoresInput_ = false;
    std::unique_ptr<XcbWindowManagerHints> hints_; // top-level frames only
    std::unique_ptr<XdndTarget> dropTarget_;        // top-level frames only
    std::function<void()> onCloseRequest_;
    DoubleClickTracker doubleClicks_;
    XcbReplyPtr<xcb_generic_event_t> lookahead_;
    bool shown_ = false;
    bool windowDestroyed_ = false; // by someone else: a DestroyNotify came
    bool lost_ = false;            // the frame was told
    // False once this platform frame is gone, for the call in whose handling it went.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    SharedPointer<CView> popupContent_;
    double popupZoom_ = 1.0;
    std::function<void()> onPopupDismissed_;
    std::unique_ptr<XcbPopupWindow> popupWindow_;
    CairoSurfacePtr popupImage_;
    bool popupPressed_ = false; // a press went into the list: its release goes there too
    bool popupUncovered_ = false;
    bool swallowRelease_ = false; // a press closed the popup: its release goes nowhere either
};

// Makes this library's kit open frames on X (setPlatformFrameFactory): a parent handle other than
// an offscreen window's is an X window id, and 0 asks for a top-level window.
void installXcbPlatformFrameFactory();

} // namespace mivokit
