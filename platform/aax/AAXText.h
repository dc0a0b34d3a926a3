// Texts the instance hands to the host in the host's buffers.
#pragma once

#include "AAXResult.h"

#include <cstdint>
#include <string_view>

namespace mivoaax {

// Copies `text` into `buffer` (capacityInBytes bytes, the terminating zero included), cut to fit
// without splitting a UTF-8 sequence. kErrorNullObject, and nothing written, without a buffer or
// room for the terminator.
Result copyText(std::string_view text, char* buffer, std::int32_t capacityInBytes) noexcept;

// The longest start of `text` of at most maxBytes bytes that does not end inside a UTF-8 sequence.
std::string_view cutText(std::string_view text, std::size_t maxBytes) noexcept;

} // namespace mivoaax
