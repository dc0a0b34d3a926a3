#pragma once

#include <cstdint>

// The product's identity, shared by the correction DSP object and the format bindings.

// The 32-bit unique identifier of the effect: the four characters 'Mv6n', first character in the
// most significant byte. The VST 2.4 effect announces it as its unique id, and the correction DSP
// object carries the same value as its identifier.
inline constexpr std::int32_t kMivoUniqueId = 0x4D76366E;

// Long display name of the correction DSP object and the effect, and the short kind text of its
// preset lists.
inline constexpr const char* kMivoEffectName = "Mv6n Sonequal";
inline constexpr const char* kMivoKindText = "Mv6n";
