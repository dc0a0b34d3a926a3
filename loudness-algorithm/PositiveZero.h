#pragma once

#include "DoublePair.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// Tests for +0.0 by its bits, for the fast paths that pass over silent
// channels: -0.0 and +0.0 compare equal but can give results of different
// sign, so only the value whose bits are all zero counts as silence there.

inline bool isPositiveZero(double value)
{
    return std::bit_cast<std::uint64_t>(value) == 0;
}

// True when all count values are +0.0.
inline bool allPositiveZero(const double* values, int count)
{
    std::uint64_t bits = 0;
    for (int k = 0; k < count; ++k)
        bits |= std::bit_cast<std::uint64_t>(values[k]);
    return bits == 0;
}

// The same for floats (a host's samples).
inline bool allPositiveZero(const float* values, int count)
{
    std::uint32_t bits = 0;
    for (int k = 0; k < count; ++k)
        bits |= std::bit_cast<std::uint32_t>(values[k]);
    return bits == 0;
}

// Channels of a run whose values are all +0.0, bit c for channel c, as the
// segment step hands them from block to block: a block told that a channel's
// inputs are all +0.0 may pass over it without reading them, and a block that
// reports a channel's outputs as all +0.0 has not written that output buffer
// (the caller hands the next block a buffer of +0.0 in its place).
using SilentChannels = std::uint32_t;

inline bool isSilent(SilentChannels channels, std::int32_t c)
{
    return (channels >> c & 1U) != 0;
}

// True when any of the count values is +0.0. Two at a time: a lane that
// compares equal to 0.0 is +0.0 when its sign bit is clear, which SSE2 tests
// without a 64-bit integer comparison.
inline bool containsPositiveZero(const double* values, int count)
{
    DoublePairMask found{};
    int k = 0;
    for (; k + 1 < count; k += 2)
    {
        const DoublePair pair = makePair(values[k], values[k + 1]);
        found |= (pair == DoublePair{}) & ~std::bit_cast<DoublePairMask>(pair);
    }
    bool any = (found[0] | found[1]) < 0;
    for (; k < count; ++k)
        any = any || std::bit_cast<std::uint64_t>(values[k]) == 0;
    return any;
}

// Sorts a block's channels for a run of executions: a channel at rest
// (atRest(c)) whose inputs are all +0.0 gets +0.0 as every output, written
// unless the channel is one of silentInputs (then it is added to *skipped
// and its buffers are not touched); the others are listed in moving (room
// for channels entries). Returns how many moved.
template <class AtRest>
std::int32_t passOverSilentChannels(std::int32_t channels, const double* const* inputs, double* const* outputs,
                                    std::int32_t executions, AtRest atRest, std::int32_t* moving,
                                    SilentChannels silentInputs = 0, SilentChannels* skipped = nullptr)
{
    std::int32_t movingCount = 0;
    for (std::int32_t c = 0; c < channels; ++c)
    {
        if (isSilent(silentInputs, c) && atRest(c))
            *skipped |= SilentChannels{1} << c;
        else if (atRest(c) && allPositiveZero(inputs[c], executions))
            std::fill_n(outputs[c], executions, 0.0);
        else
            moving[movingCount++] = c;
    }
    return movingCount;
}
