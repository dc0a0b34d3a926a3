// Result codes of every call between an AAX host and the plug-in library, both ways.
#pragma once

#include <cstdint>

namespace mivoaax {

// 0 is success; the library's own failures are the negative codes below. A host may answer its
// own calls with other non-zero codes, which the library treats as failures without reading them.
using Result = std::int32_t;

inline constexpr Result kSuccess = 0;
// An identifier that names no host parameter of the instance.
inline constexpr Result kErrorUnknownParameter = -20001;
// A value text that does not parse into a parameter value.
inline constexpr Result kErrorValueText = -20002;
// A parameter value that is not a number.
inline constexpr Result kErrorInvalidValue = -20003;
// An object that should exist does not: no descriptor, no property map, no instance object.
inline constexpr Result kErrorNullObject = -20004;
// A chunk asked for or given while the instance has no DSP object to take or make it.
inline constexpr Result kErrorNoChunkObject = -20011;
// A state chunk that does not parse or cannot be applied, or a chunk the instance does not offer.
inline constexpr Result kErrorStateChunk = -20026;
// A chunk record whose data space is smaller than the chunk (the host allocates what GetChunkSize
// answered).
inline constexpr Result kErrorChunkSpace = -20027;

} // namespace mivoaax
