/*
 * Keeps the editor's controls in a tag-ordered map that holds one reference to each. rewind and
 * next walk the map in ascending tag order through a 64-bit tag cursor. releaseAll, which the
 * destructor also runs, empties the map before releasing the controls.
 */
#include "CSRVCtrlSetInterface.h"

#include "CControl.h"

#include <cstdint>

CSRVCtrlSetInterface::~CSRVCtrlSetInterface()
{
    releaseAll();
}

void CSRVCtrlSetInterface::add(std::int32_t tag, mivokit::CControl* control)
{
    if (const auto existing = controls_.find(tag); existing != controls_.end()) {
        mivokit::CControl* previous = existing->second;
        controls_.erase(existing);
        previous->forget();
    }
    if (control != nullptr) {
        controls_.emplace(tag, control);
    }
}

mivokit::CControl* CSRVCtrlSetInterface::find(std::int32_t tag) const
{
    const auto entry = controls_.find(tag);
    return entry != controls_.end() ? entry->second : nullptr;
}

void CSRVCtrlSetInterface::rewind() noexcept
{
    cursor_ = INT32_MIN;
}

mivokit::CControl* CSRVCtrlSetInterface::next(std::int32_t* tag)
{
    const auto entry = controls_.lower_bound(cursor_);
    if (entry == controls_.end()) {
        return nullptr;
    }
    if (tag != nullptr) {
        *tag = entry->first;
    }
    // The tag is widened before adding 1, so handing out INT32_MAX moves the cursor one past it
    // without overflow, and the next lower_bound finds nothing.
    cursor_ = static_cast<std::int64_t>(entry->first) + 1;
    return entry->second;
}

void CSRVCtrlSetInterface::releaseAll()
{
    // Taken out of the map first, so that a control whose deletion reaches back into this registry
    // finds it already empty.
    const auto controls = std::move(controls_);
    controls_.clear();
    for (const auto& [tag, control] : controls) {
        mivokit::forgetCompletely(control);
    }
}
