// A clipboard that lives in the process: for tests, and where no window system runs.
#pragma once

#include "IClipboard.h"

namespace mivodesktop {

class MemoryClipboard final : public IClipboard {
public:
    bool setText(std::string_view utf8Text) override;
    // Nothing until text was set.
    std::optional<std::string> getText() override;

private:
    std::optional<std::string> text_;
};

} // namespace mivodesktop
