// The desktop's clipboard for text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mivodesktop {

// GUI thread only.
class IClipboard {
public:
    virtual ~IClipboard() = default;

    // Puts UTF-8 text on the clipboard, replacing what was there; false when the clipboard could
    // not be taken.
    virtual bool setText(std::string_view utf8Text) = 0;
    // The clipboard's text as UTF-8, or nothing when it holds no text or its owner did not answer
    // in time.
    virtual std::optional<std::string> getText() = 0;
};

} // namespace mivodesktop
