/*
 * Holds the last text set in the process; setting never fails.
 */
#include "MemoryClipboard.h"

namespace mivodesktop {

bool MemoryClipboard::setText(std::string_view utf8Text)
{
    text_ = std::string(utf8Text);
    return true;
}

std::optional<std::string> MemoryClipboard::getText()
{
    return text_;
}

} // namespace mivodesktop
