#pragma once

// The host's side of the two-connection setup: a program's top-level window with a strip of 75
// pixels and, below it at (0, 75), the child window a plug-in editor opens in, both on the host's
// own X connection, as MivoHost lays out its main window and its editor window.

#include "VstKeyCode.h"
#include "XcbConnection.h"
#include "XcbEventSource.h"
#include "XcbKeyboard.h"

#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace guidemo {

class DemoHost final : public mivokit::XcbEventSource {
public:
    // The colour the server fills the main window's strip with (24-bit TrueColor).
    static constexpr std::uint32_t kStripColour = 0x2a4d69;
    static constexpr int kStripHeight = 75;

    // Connects to $DISPLAY and shows the main window, editorWidth x (editorHeight + 75), with the
    // editor's window of editorWidth x editorHeight at (0, 75). isOpen() tells whether it worked.
    DemoHost(int editorWidth, int editorHeight);
    ~DemoHost();
    DemoHost(const DemoHost&) = delete;
    DemoHost& operator=(const DemoHost&) = delete;

    bool isOpen() const noexcept { return connection_ != nullptr; }
    mivokit::XcbConnection& getConnection() noexcept { return *connection_; }
    xcb_window_t getMainWindow() const noexcept { return mainWindow_; }
    xcb_window_t getEditorWindow() const noexcept { return editorWindow_; }
    // True once the server has shown the main window.
    bool isShown() const noexcept { return shown_; }

    // A key press the main window's key handler got: by X passing it up from the windows below
    // it, or sent by another client (`sent`).
    struct Key {
        mivokit::VstKeyCode key;
        bool sent;
    };
    const std::vector<Key>& getKeys() const noexcept { return keys_; }
    // Presses of a pointer button on the main window itself (its strip).
    int getPresses() const noexcept { return presses_; }

    int getFd() const override;
    bool hasQueuedEvents() override;
    std::optional<std::uint32_t> getMsUntilNextTimer() const override { return std::nullopt; }
    void pump() override;

private:
    std::unique_ptr<mivokit::XcbConnection> connection_;
    std::unique_ptr<mivokit::XcbKeyboard> keyboard_;
    xcb_window_t mainWindow_ = XCB_WINDOW_NONE;
    xcb_window_t editorWindow_ = XCB_WINDOW_NONE;
    mivokit::XcbReplyPtr<xcb_generic_event_t> lookahead_;
    bool shown_ = false;
    std::vector<Key> keys_;
    int presses_ = 0;
};

} // namespace guidemo
