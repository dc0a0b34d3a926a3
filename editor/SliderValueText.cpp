#include "SliderValueText.h"

#include <charconv>
#include <cmath>

namespace {

constexpr const char* kNotANumberText = "-";

// The plain value that normalised `value` stands for, snapped to the step; may be non-finite.
float snappedPlainValue(const SliderTextFormat& format, float value)
{
    const float plain = value * (format.maximum - format.minimum);
    if (format.step == 0.0f) {
        return plain + format.minimum;
    }
    // std::trunc keeps the whole part in floating point: no conversion to an integer type that a
    // huge quotient would overflow.
    return std::trunc(plain / format.step + 0.5f) * format.step + format.minimum;
}

} // namespace

std::string sliderValueText(const SliderTextFormat& format, float value)
{
    if (!std::isfinite(value)) {
        return kNotANumberText;
    }
    if (value <= format.bottomThreshold && !format.bottomText.empty()) {
        return format.bottomText;
    }
    if (value >= 1.0f - format.topThreshold && !format.topText.empty()) {
        return format.topText;
    }
    const float plain = snappedPlainValue(format, value);
    if (!std::isfinite(plain)) {
        return kNotANumberText;
    }
    char number[64];
    const std::to_chars_result written = std::to_chars(number, number + sizeof number, plain, std::chars_format::fixed, 1);
    std::string text;
    if (format.showLabel) {
        text = format.label;
    }
    text.append(number, written.ptr);
    if (format.showUnit) {
        text += ' ';
        text += format.unit;
    }
    return text;
}
