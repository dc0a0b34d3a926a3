// Property identifiers of the property maps that describe components and meters, and the other
// plain values a description declares.
#pragma once

#include <cstdint>

namespace mivoaax {

using PropertyId = std::int32_t;
using PropertyValue = std::int32_t;

// Component properties.
inline constexpr PropertyId kPropertyManufacturerId = 11; // four-character code of the maker
inline constexpr PropertyId kPropertyProductId = 12;      // four-character code of the product
inline constexpr PropertyId kPropertyPlugInId = 14;       // four-character code of the component
inline constexpr PropertyId kPropertyInputStemFormat = 51;
inline constexpr PropertyId kPropertyOutputStemFormat = 52;
// Properties the description declares with fixed values; the host alone gives them a meaning and
// this layer attaches no behaviour to them, so they go by their numbers.
inline constexpr PropertyId kProperty58 = 58;
inline constexpr PropertyId kProperty60 = 60;
inline constexpr PropertyId kProperty101 = 101;
inline constexpr PropertyId kProperty102 = 102;
inline constexpr PropertyId kProperty103 = 103;
inline constexpr PropertyId kProperty304 = 304;

// Meter properties.
inline constexpr PropertyId kMeterPropertyType = 200; // one of the MeterType values
inline constexpr PropertyId kMeterProperty201 = 201;

enum MeterType : PropertyValue {
    kMeterTypeInput = 0,
    kMeterTypeOutput = 1,
};

// The effect category word: the host lists an effect under the categories whose bits are set.
using EffectCategory = std::int32_t;

} // namespace mivoaax
