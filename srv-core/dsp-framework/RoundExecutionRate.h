#pragma once

#include <cstdint>
#include <string>

// Rounds an execution rate (executions per frame) to one that a block with
// the given chunk size (frames per processing call, at least 1) can keep:
// below one execution per chunk, a whole number of chunks per execution;
// otherwise a whole number of executions per chunk. A rate that already fits
// comes back unchanged, whatever the mode.
//
// mode: "none" (refuse a rate that does not fit), "down", "up" or "nearest"
// (the closer of the two; a tie goes up).
//
// Failures (const char* texts):
//   "The requested execution rate cannot be used with the current chunkSize."
//     for mode "none", for a rate that is not a positive finite number, and
//     for mode "up" above one execution per frame, where no rate fits;
//   "Unknown rounding mode." for any other mode.
double RoundExecutionRate(double rate, std::int32_t chunkSize, const std::string& mode);
