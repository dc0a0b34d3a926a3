// Text as the kit draws it: UTF-8 only.
#pragma once

#include <string>
#include <string_view>

namespace mivokit {

// `text` unchanged when it is valid UTF-8; otherwise a copy in which every byte that is not part
// of a valid sequence (and every NUL byte) is replaced by U+FFFD, the replacement character.
// Never throws anything but std::bad_alloc.
std::string toValidUtf8(std::string_view text);

} // namespace mivokit
