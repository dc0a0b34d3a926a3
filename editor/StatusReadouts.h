// What the product editor makes of the plug-in's values: the radar's target and unit, the
// programme-length texts, and the preset label.
#pragma once

#include "ParameterTable.h"

#include <cstdint>
#include <optional>
#include <string>

// Values reach the editor as floats (normalised parameters, status values as the plug-in holds
// them) and may be anything a host or a stored state put there: every function here is defined
// for any float, NaN and infinities included.
//
// Pure functions; any thread.

// The radar's target in LUFS for the normalised Target value v: the whole part of v x 40 + 0.5
// (half-LUFS steps from -32), times 0.5, minus 32. v = 0.5 gives -22; NaN gives -32.
float radarTargetFromNormalised(float normalised) noexcept;

// "LUFS" below 0.5, else "LKFS" (NaN gives "LKFS", as any value that is not below 0.5).
const char* loudnessUnitText(float normalised) noexcept;

// "%02d:%02d:%02d" of the hours, minutes and seconds of the whole seconds of the programme length.
// NaN and negative lengths give "00:00:00"; lengths beyond INT32_MAX seconds show INT32_MAX.
std::string programmeLengthText(float seconds);

// "Full Circle: " and the text of the length class: 1 "4 min", 2 "12 min", 3 "30 min", 4 "1 hour",
// 5 "2 hours", 6 "4 hours", 7 "12 hours", 8 "24 hours"; any other value (0, NaN, 9, -1, 1.5 is
// class 1) "1 min".
std::string fullCircleText(float lengthClass);

// The preset number of the status value: the value rounded half away from zero when the result
// lies in the int8 range the plug-in keeps it in (-128 to 127); no number otherwise (NaN too).
std::optional<std::int8_t> presetIndexFromStatus(float value) noexcept;

// The preset label: "-" when modified; otherwise the factory preset's name under index, with the
// short forms "EBU R128 Nrml" for 3 and "EBU R128 Shrt" for 4; empty without a number or when no
// factory preset has it.
std::string presetLabelText(const FactoryPresetMap& factoryPresets, std::optional<std::int8_t> index, bool modified);
