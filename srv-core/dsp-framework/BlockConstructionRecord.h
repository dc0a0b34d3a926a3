#pragma once

#include <cstdint>

class GliderRegistry;

// The record an algorithm hands to every block constructor. The algorithm
// keeps one record and rewrites the channel counts before each block.
struct BlockConstructionRecord
{
    std::int32_t numInputs = 0;  // input channels of the next block
    std::int32_t numOutputs = 0; // output channels of the next block
    // Passed on to the block's tables; null throughout this system and read by nothing.
    void* context = nullptr;
    // The algorithm's shared update-phase word (UpdatePhase.h), or null for a
    // block outside any algorithm. Not owned.
    std::int32_t* updatePhase = nullptr;
    std::int32_t chunkSize = 1; // frames per processing call, at least 1; 1 for every block of this system
    GliderRegistry* gliderRegistry = nullptr; // the algorithm's glider registry, not owned
};
