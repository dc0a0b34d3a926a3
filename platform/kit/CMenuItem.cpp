/*
 * Builds a menu entry and its shown title, collapsing "&&" pairs in one left-to-right pass.
 */
#include "CMenuItem.h"

#include <utility>

namespace mivokit {

CMenuItem::CMenuItem(std::string title, std::int32_t flags) : title_(std::move(title)), flags_(flags)
{
    if (isSeparator()) {
        title_.clear();
    }
}

std::string CMenuItem::getDisplayTitle() const
{
    std::string shown;
    shown.reserve(title_.size());
    for (std::size_t index = 0; index < title_.size(); ++index) {
        shown += title_[index];
        // Skips the second '&' of a pair, so "a&&&b" shows as "a&&b".
        if (title_[index] == '&' && index + 1 < title_.size() && title_[index + 1] == '&') {
            ++index;
        }
    }
    return shown;
}

} // namespace mivokit
