// Displays: how a host parameter's real value (see AAXParameterTaper.h) reads as text, and how a
// text the user types becomes a real value again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mivoaax {

// Read-only after construction; any thread. Texts are UTF-8; numbers are written and read in the
// C locale whatever the process's locale.
class ParameterDisplay {
public:
    virtual ~ParameterDisplay() = default;
    virtual std::string valueToText(double real) const = 0;
    // False, and `real` untouched, when the text names no value.
    virtual bool textToValue(std::string_view text, double& real) const = 0;
};

// A two-state value: falseText for 0, trueText for 1. Reads back exactly those texts.
class BinaryDisplay final : public ParameterDisplay {
public:
    BinaryDisplay(std::string falseText, std::string trueText)
        : falseText_(std::move(falseText)), trueText_(std::move(trueText))
    {
    }
    std::string valueToText(double real) const override;
    bool textToValue(std::string_view text, double& real) const override;

private:
    std::string falseText_;
    std::string trueText_;
};

// A number with a fixed count of decimals ("-24.00" with two). Reads back any decimal number,
// blanks around it allowed; "-" stands for a value that is not finite.
class NumberDisplay final : public ParameterDisplay {
public:
    explicit NumberDisplay(int decimals = 2) : decimals_(decimals) {}
    std::string valueToText(double real) const override;
    bool textToValue(std::string_view text, double& real) const override;

private:
    int decimals_;
};

// One label per whole state from 0: the label of the state; reads back a label as its state.
// A state without a label reads as the empty text.
class StateDisplay final : public ParameterDisplay {
public:
    explicit StateDisplay(std::vector<std::string> labels) : labels_(std::move(labels)) {}
    std::string valueToText(double real) const override;
    bool textToValue(std::string_view text, double& real) const override;

private:
    std::vector<std::string> labels_;
};

} // namespace mivoaax
