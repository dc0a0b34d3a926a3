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

} // namespace guitest
