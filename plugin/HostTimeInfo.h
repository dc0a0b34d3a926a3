#pragma once

#include <array>
#include <cstdint>

// The host's time record as a plug-in format hands it over. The plug-in DSP object keeps a whole
// copy and interprets none of it; the AAX binding puts the track name into the first block (at
// most its 128 bytes, no terminator) and sets bit 0 of flags.
struct HostTimeInfo
{
    std::array<std::uint64_t, 16> firstBlock{};
    std::uint64_t betweenBlocks = 0;
    std::array<std::uint64_t, 16> secondBlock{};
    std::array<std::uint64_t, 16> thirdBlock{};
    std::uint32_t flags = 0;

    friend bool operator==(const HostTimeInfo&, const HostTimeInfo&) = default;
};
