// The registry of the editor's controls by tag.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace mivokit {
class CControl;
}

// Holds one reference to each registered control, keyed by tag (for the editor: the value index
// or command the control stands for). A control set of the editor derives from it and registers
// every control it builds; the editor finds the control of a value index here.
//
// Iteration runs in ascending tag order from a cursor: rewind() puts it before the smallest tag,
// each next() hands out one control. The cursor is a tag position, so adding or replacing
// controls between calls never leaves it dangling: next() goes on with the smallest tag above the
// last one it handed out. A new registry starts rewound.
//
// GUI thread only.
class CSRVCtrlSetInterface {
public:
    CSRVCtrlSetInterface() = default;
    // Releases every control (releaseAll).
    ~CSRVCtrlSetInterface();
    CSRVCtrlSetInterface(const CSRVCtrlSetInterface&) = delete;
    CSRVCtrlSetInterface& operator=(const CSRVCtrlSetInterface&) = delete;

    // Registers `control` under `tag`, taking over the caller's reference (none is added). A
    // control already registered under the tag is released first (one forget) and its entry
    // removed. A null control only removes the old entry.
    void add(std::int32_t tag, mivokit::CControl* control);

    // The control registered under `tag`, or null.
    mivokit::CControl* find(std::int32_t tag) const;

    // Moves the cursor to the smallest tag.
    void rewind() noexcept;
    // The control at the cursor, with its tag written to `tag` (when not null); the cursor moves
    // past it. After the last control: null, and `tag` is left as it was.
    mivokit::CControl* next(std::int32_t* tag);

    // Releases every control completely, in ascending tag order: takes it out of the container
    // that shows it, then gives back as many references as its count says, so that it is deleted
    // whatever else still holds it. Then empties the registry.
    void releaseAll();

    // Number of registered controls.
    std::size_t size() const noexcept { return controls_.size(); }

private:
    // std::less<> lets the cursor, a 64-bit position, look up 32-bit tags.
    std::map<std::int32_t, mivokit::CControl*, std::less<>> controls_;
    // The smallest tag next() may hand out; one past INT32_MAX once the last tag is out.
    std::int64_t cursor_ = INT32_MIN;
};
