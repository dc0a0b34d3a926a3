/*
 * Converts between real values and text for the three displays. Each textToValue writes `real`
 * only on success, so a caller's value survives a refused text. The number display formats with
 * to_chars and parses with from_chars, and neither depends on the locale.
 */
#include "AAXParameterDisplay.h"

#include <charconv>
#include <cmath>

namespace mivoaax {

std::string BinaryDisplay::valueToText(double real) const
{
    // This uses the same half threshold as BinaryTaper, so any real value at or above 0.5 reads as
    // trueText.
    return real >= 0.5 ? trueText_ : falseText_;
}

bool BinaryDisplay::textToValue(std::string_view text, double& real) const
{
    // The texts are compared exactly, case included.
    if (text == falseText_) {
        real = 0.0;
        return true;
    }
    if (text == trueText_) {
        real = 1.0;
        return true;
    }
    return false;
}

std::string NumberDisplay::valueToText(double real) const
{
    if (!std::isfinite(real)) {
        return "-";
    }
    // 309 digits before the point at most for a finite double, plus sign, point and decimals.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::fixed, decimals_);
    return error == std::errc() ? std::string(buffer, end) : std::string("-");
}

bool NumberDisplay::textToValue(std::string_view text, double& real) const
{
    // Only spaces and tabs are trimmed: " +3.5 " reads as 3.5.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars takes no plus sign; one is allowed, but not in front of another sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            return false;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "3.5dB". isfinite refuses "inf" and "nan", which
    // from_chars accepts.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    real = value;
    return true;
}

std::string StateDisplay::valueToText(double real) const
{
    // Written so that a NaN, too, falls outside.
    if (!(real > -0.5 && real < static_cast<double>(labels_.size()) - 0.5)) {
        return std::string();
    }
    // The bounds above keep lround inside the list: 1.4 picks labels_[1] and 1.6 picks labels_[2].
    return labels_[static_cast<std::size_t>(std::lround(real))];
}

bool StateDisplay::textToValue(std::string_view text, double& real) const
{
    // When labels repeat, the first matching label gives the state.
    for (std::size_t state = 0; state < labels_.size(); ++state) {
        if (labels_[state] == text) {
            real = static_cast<double>(state);
            return true;
        }
    }
    return false;
}

} // namespace mivoaax
