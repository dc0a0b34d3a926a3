#pragma once

// What the two editor host programs (editor_window_host for libMv6n.so, aax_editor_window_host for
// Mv6n.aaxplugin) share: their command input and the look-up of the editor's frame window.

#include "DemoHost.h"

#include <xcb/xcb.h>

#include <optional>
#include <string>

namespace guitest {

// The next whole line of standard input when one is waiting (never blocks); "quit" at its end.
// `pending` keeps what was read beyond the line.
std::optional<std::string> readCommand(std::string& pending);

// The editor's frame window: the only child of the host's editor window, once it is viewable;
// XCB_WINDOW_NONE until then.
xcb_window_t viewableFrameWindow(guidemo::DemoHost& host);

// Prints "ready main=<id> editor=<id> frame=<id>" once the editor's frame window has stayed viewable
// for a number of the host's ticks in a row (the plug-in has drawn into it by then); once per
// opening of the editor.
class ReadyAnnouncer {
public:
    explicit ReadyAnnouncer(int ticksBeforeReady) : ticksBeforeReady_(ticksBeforeReady) {}

    // After each tick of the host (its idle or wake-up call to the editor).
    void tick(guidemo::DemoHost& host);
    // The editor was opened again: announce it anew.
    void reset();

private:
    int ticksBeforeReady_;
    int ticksWhileViewable_ = 0;
    bool ready_ = false;
};

} // namespace guitest
