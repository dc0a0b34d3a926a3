#include "RadarText.h"

#include <array>
#include <charconv>
#include <limits>

std::string formatOneDecimal(float value)
{
    // The longest text: a sign, every integer digit of the largest float, the point and a decimal.
    constexpr int kLongest = 1 + (std::numeric_limits<float>::max_exponent10 + 1) + 2;
    std::array<char, kLongest + 8> text{};
    const std::to_chars_result result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1);
    // Cannot fail for a float with the room above; an empty text would only hide a readout.
    if (result.ec != std::errc{}) {
        return {};
    }
    return std::string(text.data(), result.ptr);
}
