#pragma once

#include "ValueIndexBase.h"

// Status values the plug-in answers beyond its eight parameters, as value indices of this build
// (kValueIndexBase plus the position, so one higher in the AAX build).

// Whether the sample rate is one the passes run at; reported as changed after every sample-rate
// or block-size change until the next analysis start.
inline constexpr int kStatusRateSupported = kValueIndexBase + 13;
