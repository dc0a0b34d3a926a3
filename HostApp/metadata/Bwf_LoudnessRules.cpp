#include "Bwf_FieldRuleBlocks.h"

#include "Bwf_RuleChecks.h"
#include "Wide_Text.h"

#include <cmath>

using namespace Bwf_RuleChecks;

namespace
{
// Whether value is exactly an optional '-', one to integerDigits digits, and
// optionally '.' with one or two digits: the text is then the number that the
// bext word stores, with nothing after it (a ',' or an exponent would be read
// as a different number).
bool hasDecimalForm(std::u16string_view value, std::size_t integerDigits)
{
    std::size_t index = value.starts_with(u'-') ? 1 : 0;
    const std::size_t integerStart = index;
    while (index < value.size() && isDigit(value[index]))
    {
        ++index;
    }
    const std::size_t integerCount = index - integerStart;
    if (integerCount < 1 || integerCount > integerDigits)
    {
        return false;
    }
    if (index == value.size())
    {
        return true;
    }
    if (value[index] != u'.')
    {
        return false;
    }
    const std::size_t decimals = value.size() - index - 1;
    return (decimals == 1 || decimals == 2) && digitsAt(value, index + 2, value.size());
}

// value × 100 as the bext word would hold it: truncated toward zero, plus one
// when a positive remainder is 0.5 or more.
double hundredthsOf(float value)
{
    const double scaled = static_cast<double>(value) * 100.0;
    const double whole = std::trunc(scaled);
    return scaled - whole >= 0.5 ? whole + 1.0 : whole;
}
} // namespace

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkLoudness(const std::string& key, std::u16string_view value,
                                                   const Bwf_Rules& rules)
{
    Bwf_RuleVerdict result;
    if (value.empty())
    {
        return result;
    }
    // Every check runs; a later failure's message replaces an earlier one.
    std::string message;
    const auto check = [&message](bool passes, const char* text)
    {
        if (!passes)
        {
            message = text;
        }
    };
    const bool negative = value.starts_with(u'-');
    const std::size_t sign = negative ? 1 : 0;
    const bool isRange = key == "loudnessrange";
    // The BWF requirements ask for loudness in the range of two integer digits;
    // the bext word itself holds hundredths from -327.68 to 327.67.
    const std::size_t integerDigits = rules.bwfRequirements ? 2 : 3;
    const char* const formText = rules.bwfRequirements ? "must be XX.XX or -XX.XX" : "must be XXX.XX or -XXX.XX";
    check(isDigit(at(value, sign + 1)), formText);
    check(value.size() < sign + integerDigits + 4, formText);
    check(hasDecimalForm(value, integerDigits), formText);
    check(!(isRange && negative), rules.bwfRequirements ? formText : "must be positive value");
    if (!rules.bwfRequirements && message.empty())
    {
        const float number = Wide_Text::toFloat(value);
        const bool inRange = number > -327.68 && number < 327.69;
        check(inRange, isRange ? "must be between 0 and 327.68" : "must be between -655.35 and 327.68");
        if (inRange)
        {
            // 32767 is the largest word: 327.68 would wrap round to -327.68.
            const double hundredths = hundredthsOf(number);
            check(hundredths >= -32767.0 && hundredths <= 32767.0,
                  isRange ? "must be 0 or 327.68" : "must be -327.67 or 327.68");
        }
    }
    if (!message.empty())
    {
        result.refusal = "malformed input, " + key + " " + message;
    }
    return result;
}
