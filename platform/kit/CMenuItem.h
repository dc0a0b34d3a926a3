// One entry of an option menu: a title, or a separator line.
#pragma once

#include <cstdint>
#include <string>

namespace mivokit {

// The title is UTF-8, kept as given; shown, "&&" stands for one "&" (getDisplayTitle). A separator
// has no title and cannot be chosen.
class CMenuItem {
public:
    enum Flags : std::int32_t {
        kNoFlags = 0,
        kSeparator = 1 << 0,
    };

    explicit CMenuItem(std::string title, std::int32_t flags = kNoFlags);

    const std::string& getTitle() const noexcept { return title_; }
    // The title as shown: every "&&" becomes one "&"; a single "&" is shown as it is.
    std::string getDisplayTitle() const;
    bool isSeparator() const noexcept { return (flags_ & kSeparator) != 0; }

private:
    std::string title_;
    std::int32_t flags_;
};

} // namespace mivokit
