#pragma once

// The first value index of this build of the plug-in core. The VST 2.4 library numbers its
// parameters 0 to 7 and its status values from 8; the AAX library numbers everything one higher
// (parameters 1 to 8). Every value index and parameter id of the core is kValueIndexBase plus
// its position, so one build setting moves them all together.
//
// The build sets MIVO_VALUE_INDEX_BASE on the plug-in core library (0 or 1); everything that
// links that library sees the same value.
#ifndef MIVO_VALUE_INDEX_BASE
#error "MIVO_VALUE_INDEX_BASE must be defined (0 for the VST 2.4 build, 1 for the AAX build)"
#endif

inline constexpr int kValueIndexBase = MIVO_VALUE_INDEX_BASE;
static_assert(kValueIndexBase == 0 || kValueIndexBase == 1, "the value-index base is 0 or 1");
