#pragma once

#include <cstdint>

// What the AAX binding reports once per plug-in instance in the start-up hit.
struct PlugInInfoRecord
{
    std::int32_t sampleRateHz = 0;
    std::int32_t bufferSizeFrames = 0;
    std::int32_t channelCount = 0;
    std::int32_t instanceNumber = 0;
};
