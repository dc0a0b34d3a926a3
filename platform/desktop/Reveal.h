// Showing a folder or file in the desktop's file manager.
#pragma once

#include <string_view>

namespace mivodesktop {

// Opens `path` (made absolute first) with xdg-open, the desktop's opener, as its one argument and
// without a shell; does not wait for it. True when xdg-open could be started (what it then does is
// not known here); false for an empty path or when xdg-open is not installed.
bool revealInFileManager(std::string_view path);

} // namespace mivodesktop
