#pragma once

#include <cstdint>

// One connected input channel: which output of which block feeds it. The
// destination block owns the record; the source block lists it among the
// readers of its output channel.
struct ChannelConnection
{
    std::int32_t sourceExecutionIndex = -1;      // execution index of the source block
    std::int32_t sourceChannel = 0;              // 1-based output channel of the source
    std::int32_t destinationExecutionIndex = -1; // execution index of the destination block
    std::int32_t destinationChannel = 0;         // 1-based input channel of the destination
    // The source's output buffer element of the source channel in frame 0.
    const double* sourceValue = nullptr;
};
