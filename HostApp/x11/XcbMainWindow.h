// MivoHost's windows on X: the top-level main window, the plug-in editor's window inside it, and
// the input shield laid over the editor's window while it is disabled.
//
// The main window (title kProductName, icon 100, a fixed client size, WM_DELETE_WINDOW taken) holds
// AppEditor's frame at (0, 0), which fills it, on the frame's own connection. The editor's window
// ("subWindow") lies at (kEditorWindowX, kEditorWindowY) over that frame; the plug-in opens its
// editor inside it. The editor's window selects no input but the pointer's crossings, so whatever
// the plug-in's own windows do not take goes on up to the main window: a key pressed over the
// plug-in editor reaches the main window's key handler as long as the plug-in's window does not
// take keys.
//
// The shield is an InputOnly window of the editor window's size just above it. Mapped, it takes the
// pointer's presses, releases and moves over the editor and does nothing with them; keys pass
// through it to the main window.
//
// Files dragged from other programs address the main window (XDND, the main window is the top-level
// window over every window of the program); the drop target hands them to the content's frame,
// whose pixels are the main window's.
//
// GUI thread only.
#pragma once

#include "MainWindowSize.h"
#include "XcbConnection.h"
#include "XcbEventSource.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>

namespace mivokit {
class IPlatformFrameCallback;
class XcbKeyboard;
class XcbWindowManagerHints;
class XdndTarget;
} // namespace mivokit

class XcbMainWindow final : public mivokit::XcbEventSource
{
public:
    // The class name (WM_CLASS) of the program's windows, its message boxes' too.
    static constexpr const char* kWindowClass = "MivoHost";
    // Where the main window asks to be placed.
    static constexpr int kWindowX = 100;
    static constexpr int kWindowY = 100;

    // Makes the main window of the client size in `size` on `connection`'s screen, unmapped, with
    // its title, class, icon, fixed size, position and the close button taken. Nothing is shown
    // until show().
    XcbMainWindow(std::unique_ptr<mivokit::XcbConnection> connection, const MainWindowSize& size);
    // Destroys the windows (the drop target first).
    ~XcbMainWindow();
    XcbMainWindow(const XcbMainWindow&) = delete;
    XcbMainWindow& operator=(const XcbMainWindow&) = delete;

    xcb_window_t mainWindow() const noexcept { return mainWindow_; }
    // XCB_WINDOW_NONE before createEditorWindow.
    xcb_window_t editorWindow() const noexcept { return editorWindow_; }
    xcb_window_t shieldWindow() const noexcept { return shieldWindow_; }
    mivokit::XcbConnection& connection() noexcept { return *connection_; }

    // Makes and maps the editor's window over whatever the main window holds, and the shield
    // (unmapped) over it; the server has made both when this returns (one round trip).
    void createEditorWindow();
    // Hands dropped files to `frame` (the content's frame, at (0, 0) of the main window) and sets
    // XdndAware. While `refuse()` holds (a modal box is open) every drag is refused.
    void acceptDrops(mivokit::IPlatformFrameCallback& frame, std::function<bool()> refuse);
    // Drops the drop target (before the frame it hands drops to goes).
    void stopDrops();
    // Maps the main window, always on top when `alwaysOnTop`.
    void show(bool alwaysOnTop);

    // The editor's window mapped or unmapped; the shield follows (it is mapped only while the
    // editor's window is shown and disabled).
    void setEditorShown(bool shown);
    void setEditorEnabled(bool enabled);
    bool isEditorShown() const noexcept { return editorShown_; }
    bool isEditorEnabled() const noexcept { return editorEnabled_; }
    // The pointer is over the editor's window (over the plug-in editor), or a pointer grab took it
    // from there (a menu of the plug-in's is open) and has not ended inside the main window yet: the
    // user is at the plug-in editor, whose input the plug-in handles only in its idle calls. A grab
    // that ends outside the main window tells none of its windows: this stays true until the
    // pointer next crosses the editor's window.
    bool isPointerInEditor() const noexcept { return pointerInEditor_; }
    void setAlwaysOnTop(bool on);

    // What the window's events ask for: the Escape key, and the close button (WM_DELETE_WINDOW).
    void setEscapeHandler(std::function<void()> handler) { onEscape_ = std::move(handler); }
    void setCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }

    // XcbEventSource: the main window's connection.
    int getFd() const override { return connection_->getFd(); }
    bool hasQueuedEvents() override;
    std::optional<std::uint32_t> getMsUntilNextTimer() const override { return std::nullopt; }
    // Handles what is queued; a broken connection asks for the close.
    void pump() override;

private:
    void dispatch(const xcb_generic_event_t& event);
    void onCrossing(const xcb_enter_notify_event_t& crossing, bool enter);
    void applyShield();

    std::unique_ptr<mivokit::XcbConnection> connection_;
    MainWindowSize size_;
    xcb_window_t mainWindow_ = XCB_WINDOW_NONE;
    xcb_window_t editorWindow_ = XCB_WINDOW_NONE;
    xcb_window_t shieldWindow_ = XCB_WINDOW_NONE;
    std::unique_ptr<mivokit::XcbWindowManagerHints> hints_;
    std::unique_ptr<mivokit::XcbKeyboard> keyboard_;
    std::unique_ptr<mivokit::XdndTarget> dropTarget_;
    std::function<bool()> refuseDrops_;
    std::function<void()> onEscape_;
    std::function<void()> onClose_;
    mivokit::XcbReplyPtr<xcb_generic_event_t> lookahead_;
    bool mapped_ = false;
    bool editorShown_ = true;
    bool editorEnabled_ = true;
    bool shieldMapped_ = false;
    bool pointerInEditor_ = false;
    bool lost_ = false;
};
