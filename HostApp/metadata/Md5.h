#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// MD5 message digest (RFC 1321) with the usual incremental interface:
// md5_init, any number of md5_update calls, md5_final. The digest depends only
// on the bytes fed, not on how they are split between calls.
//
// A context belongs to one thread at a time; the functions keep no other state.
// None allocates or throws.

using Md5Digest = std::array<std::uint8_t, 16>;

struct Md5Context
{
    std::uint32_t state[4];      // the running digest words A, B, C, D
    std::uint64_t totalBytes;    // message length so far in bytes
    std::uint8_t pending[64];    // bytes of the block not yet complete
};

// Starts a new digest.
void md5_init(Md5Context& context);

// Feeds countBytes bytes (bytes may be null when countBytes is 0).
void md5_update(Md5Context& context, const void* bytes, std::size_t countBytes);

// Pads the message, gives the 16 digest bytes in their usual order and leaves
// the context to be started again with md5_init.
Md5Digest md5_final(Md5Context& context);

// Processes one 64-byte block into the four state words.
void md5_transform(std::uint32_t state[4], const std::uint8_t block[64]);
