/*
 * Implements the parameter descriptor. Construction takes the limits, default and curve, and the
 * descriptor then maps values both ways between normalised and plain for each curve. Setting a
 * value updates both forms and tells the owner, and GetValueText renders a value as text. Helpers
 * in the anonymous namespace format numbers without the locale and pick the end words and labels.
 * List descriptors keep their stored plain value unrounded but report it rounded through
 * roundListPosition.
 */
#include "ParamDescriptor.h"

#include "CSRVDSPAlgInterface.h"
#include "WholeNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace
{
// The longest number text a value text carries; longer numbers (huge values) are cut.
constexpr std::size_t kMaxNumberChars = 16;

// "%.1f" in the C locale: hosts may switch the process locale to one with a decimal comma.
std::string formatOneDecimal(double value)
{
    // Fixed notation of the largest double has 309 digits before the point.
    char buffer[320];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

std::string formatWhole(long value)
{
    char buffer[24];
    // A 64-bit long needs at most 20 characters including its sign, so 24 always suffices.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A NaN x fails both comparisons and comes back unchanged.
double clampToRange(double x, double low, double high) noexcept
{
    // Written out rather than std::clamp, which is undefined for low > high.
    return x < low ? low : (x > high ? high : x);
}

// The word that replaces number and unit at the open end of the three curves that have one, or
// null when value is not at that end.
const char* endWord(ParamCurve curve, double value, double minimum, double maximum)
{
    switch (curve)
    {
    case CurveMinusInf:
        return value <= minimum ? "-Inf" : nullptr;
    case CurveOffAtMinimum:
        return value <= minimum ? "Off" : nullptr;
    case CurveOffAtMaximum:
        return value >= maximum ? "Off" : nullptr;
    default:
        return nullptr;
    }
}

const std::string& labelAt(const std::vector<std::string>& labels, std::size_t position)
{
    static const std::string kNoLabel;
    // The static empty string lets an out-of-range position return a reference that outlives the
    // call.
    return position < labels.size() ? labels[position] : kNoLabel;
}
} // namespace

// The unit becomes the only label, so labelAt(labels, 0) supplies it to the value text.
ParamDescriptor::ParamDescriptor(std::string name, std::string unit, double minimum, double maximum, double step,
                                 double plainDefaultValue, ParamCurve curve, std::int32_t attribute0,
                                 std::int32_t attribute1, std::int32_t attribute2)
    : ParamDescriptor(std::move(name), std::vector<std::string>{std::move(unit)}, minimum, maximum, step,
                      plainDefaultValue, curve, attribute0, attribute1, attribute2)
{
}

ParamDescriptor::ParamDescriptor(std::string name, std::vector<std::string> labels, double minimum, double maximum,
                                 double step, double plainDefaultValue, ParamCurve curve, std::int32_t attribute0,
                                 std::int32_t attribute1, std::int32_t attribute2)
    : plainDefault(plainDefaultValue),
      plainValue(plainDefaultValue),
      minimum(minimum),
      maximum(maximum),
      step(step),
      labels(std::move(labels)),
      name(std::move(name)),
      curve(curve),
      attributes{attribute0, attribute1, attribute2}
{
    // PlainToNormalised reads minimum, maximum and curve, which the initialiser list has already
    // set. For a linear range of -32 to -12 with default -24, this gives 0.4.
    normalisedDefault = PlainToNormalised(plainDefaultValue);
    normalisedValue = normalisedDefault;
}

ParamDescriptor ParamDescriptor::BindToOwner(const ParamDescriptor& descriptorTemplate, CSRVDSPAlgInterface* owner)
{
    ParamDescriptor bound = descriptorTemplate;
    bound.owner = owner;
    if (bound.curve == CurveList)
    {
        // The bound copy holds a whole list position from the start.
        bound.plainValue = static_cast<double>(roundListPosition(descriptorTemplate.plainValue));
    }
    return bound;
}

// Static, so callers can map with bare limits and no descriptor.
double ParamDescriptor::MapNormalisedToPlain(double n, ParamCurve curve, double minimum, double maximum) noexcept
{
    const double range = maximum - minimum;
    switch (curve)
    {
    case CurveLogarithmic:
        if (n == 1.0)
        {
            // exp(ln(maximum)) need not give maximum back bit for bit.
            return maximum;
        }
        // For a range of 20 to 20000 at n = 0.5, this gives exp((ln 20 + ln 20000) / 2), about
        // 632.5.
        return std::exp(std::log(minimum) + n * (std::log(maximum) - std::log(minimum)));
    case CurveSquare:
        return minimum + n * n * range;
    case CurveInteger:
    {
        const double plain = minimum + n * range;
        if (std::isnan(plain))
        {
            // A NaN n gives the minimum instead of reaching the rounding.
            return minimum;
        }
        // For a range of 0 to 10 at n = 0.25, plain is 2.5, which rounds to 3.
        return static_cast<double>(roundHalfAwayFromZero(plain));
    }
    default:
        return minimum + n * range;
    }
}

double ParamDescriptor::NormalisedToPlain(double n) const noexcept
{
    return MapNormalisedToPlain(n, curve, minimum, maximum);
}

double ParamDescriptor::PlainToNormalised(double x) const noexcept
{
    const double range = maximum - minimum;
    switch (curve)
    {
    case CurveLogarithmic:
    {
        const double logMinimum = std::log(minimum);
        // A plain value of 0 or below gives a log of minus infinity or NaN. Minus infinity clamps
        // to 0, and NaN passes through clampToRange.
        return clampToRange((std::log(x) - logMinimum) / (std::log(maximum) - logMinimum), 0.0, 1.0);
    }
    case CurveSquare:
        // No clamp here. For a range of 0 to 100 with x = 25, this gives sqrt(0.25) = 0.5.
        return std::sqrt((x - minimum) / range);
    default:
    {
        // A zero range would divide by zero below.
        if (range == 0.0)
        {
            return 0.0;
        }
        // Out-of-range plain values clamp first, so they give exactly 0 or 1.
        const double n = (ClampPlainValue(x) - minimum) / range;
        // For a range of 0 to 10 with x = 2.4, n is 0.24, which maps to plain 2 and then back to
        // 0.2.
        if (curve == CurveInteger)
        {
            // Land on the whole plain value that n maps to.
            return (NormalisedToPlain(n) - minimum) / range;
        }
        return n;
    }
    }
}

double ParamDescriptor::SetNormalisedValue(double n) noexcept
{
    // A NaN leaves both values untouched and does not notify the owner.
    if (std::isnan(n))
    {
        return plainValue;
    }
    normalisedValue = n;
    plainValue = NormalisedToPlain(n);
    // Whenever the plain value lands exactly on the minimum ("-Inf"), the stored normalised value
    // snaps to 0.
    if (curve == CurveMinusInf && plainValue == minimum)
    {
        normalisedValue = 0.0;
    }
    // Only copies made by BindToOwner have an owner, so template descriptors never notify.
    if (owner != nullptr)
    {
        owner->MarkChanged();
    }
    return plainValue;
}

double ParamDescriptor::ClampPlainValue(double x) const noexcept
{
    return clampToRange(x, minimum, maximum);
}

double ParamDescriptor::GetPlainValue() const noexcept
{
    if (curve == CurveList)
    {
        return static_cast<double>(roundListPosition(plainValue));
    }
    return plainValue;
}

std::string ParamDescriptor::GetValueText(bool withName, bool withUnit, double value) const
{
    // Any negative or NaN argument selects the stored plain value.
    if (value < 0.0 || std::isnan(value))
    {
        value = plainValue;
    }

    std::string number =
        curve == CurveInteger ? formatWhole(roundHalfAwayFromZero(value)) : formatOneDecimal(value);
    if (number.size() > kMaxNumberChars)
    {
        number.resize(kMaxNumberChars);
    }

    std::string label;
    switch (curve)
    {
    case CurveList:
    {
        number.clear();
        // Negative positions count as position 0.
        const auto position = static_cast<unsigned long>(std::max(0L, roundListPosition(value)));
        // A position one past the last label still reads as the last label (2.6 on a three-label
        // list rounds to 3 and shows the third); only positions beyond that have none.
        label = position == labels.size() && !labels.empty() ? labels.back() : labelAt(labels, position);
        break;
    }
    case CurveTwoState:
    {
        // A value exactly at the middle gets neither label. For a range of 0 to 1, a value of 0.5
        // shows only its number.
        const double middle = (minimum + maximum) / 2.0;
        if (value < middle)
        {
            label = labelAt(labels, 0);
        }
        else if (value > middle)
        {
            label = labelAt(labels, 1);
        }
        break;
    }
    case CurveMinusInf:
    case CurveOffAtMinimum:
    case CurveOffAtMaximum:
        // At the open end, the word stands in for the number and the label stays empty. Otherwise
        // the case falls through and shows number and unit.
        if (const char* word = endWord(curve, value, minimum, maximum))
        {
            number = word;
            break;
        }
        [[fallthrough]];
    case CurveLinear:
    case CurveInteger:
    case CurveLogarithmic:
    case CurveSquare:
        label = labelAt(labels, 0);
        break;
    // Carried curve numbers outside the enum show the number with no label.
    default:
        break;
    }

    // For example: "Target: -24.0 LUFS".
    if (withUnit && withName)
    {
        return name + ": " + number + " " + label;
    }
    if (withUnit)
    {
        return number + " " + label;
    }
    // Without the unit, a list shows its label and every other curve shows its number alone.
    return curve == CurveList ? label : number;
}
