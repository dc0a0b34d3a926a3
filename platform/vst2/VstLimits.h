// The length limits of the texts that cross the dispatcher, in characters without the
// terminating zero: a host hands a buffer of limit + 1 bytes, and an effect writes at most that.
#pragma once

#include <cstddef>

inline constexpr std::size_t kVstMaxProgNameLen = 24;   // program names
inline constexpr std::size_t kVstMaxParamStrLen = 8;    // parameter label, display text and name
inline constexpr std::size_t kVstMaxEffectNameLen = 32; // effect name
inline constexpr std::size_t kVstMaxVendorStrLen = 64;  // vendor names, the effect's and the host's
inline constexpr std::size_t kVstMaxProductStrLen = 64; // product names
inline constexpr std::size_t kVstMaxLabelLen = 64;      // VstParameterProperties::label
inline constexpr std::size_t kVstMaxShortLabelLen = 8;  // VstParameterProperties::shortLabel
inline constexpr std::size_t kVstMaxCategLabelLen = 24; // VstParameterProperties::categoryLabel
inline constexpr std::size_t kVstMaxNameLen = 64;       // VstSpeakerProperties::name
// Capability texts (effCanDo, audioMasterCanDo) carry no limit of their own; longer ones are read
// only this far, so an unterminated text is never followed off its buffer's end.
inline constexpr std::size_t kVstMaxCanDoLen = 255;
