// One host parameter of an instance: identifier, name, kind, taper and display, the automation
// attributes the host reads, and the current value the host set last.
#pragma once

#include "AAXParameterDisplay.h"
#include "AAXParameterTaper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mivoaax {

// What kind of value the instance works with; the host sees only normalised values.
enum class ParameterValueKind : std::int32_t {
    Boolean = 0,
    Float = 1,
    Integer = 2,
};

// How the host moves through the values.
enum class ParameterType : std::int32_t {
    Discrete = 0,
    Continuous = 1,
};

// Not thread-safe: the instance's parameter operations come from the host's threads in turn. The
// value is held normalised and always lies in 0 to 1 on the taper (a binary value is 0 or 1).
class Parameter {
public:
    Parameter(std::string id, std::string name, ParameterValueKind kind, double defaultReal,
              std::unique_ptr<ParameterTaper> taper, std::unique_ptr<ParameterDisplay> display, bool automatable);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    ParameterValueKind kind() const { return kind_; }
    bool automatable() const { return automatable_; }
    void setAutomatable(bool automatable) { automatable_ = automatable; }
    std::int32_t numberOfSteps() const { return numberOfSteps_; }
    void setNumberOfSteps(std::int32_t steps) { numberOfSteps_ = steps; }
    ParameterType type() const { return type_; }
    void setType(ParameterType type) { type_ = type; }

    double normalizedValue() const { return normalized_; }
    double defaultNormalizedValue() const { return defaultNormalized_; }
    double realValue() const { return taper_->normalizedToReal(normalized_); }
    // Stores n clamped to 0 to 1 and placed on the taper (a binary parameter snaps to 0 or 1). A
    // NaN is ignored. Answers the value stored.
    double setNormalizedValue(double normalized) noexcept;

    // The display text of a normalised value, cut to maxBytes bytes (0: uncut) without splitting
    // a UTF-8 sequence.
    std::string valueText(double normalized, std::size_t maxBytes) const;
    // The normalised value of a typed text; false when the display does not read it.
    bool valueFromText(std::string_view text, double& normalized) const;

private:
    // n clamped and placed on the taper.
    double onTaper(double normalized) const noexcept;

    std::string id_;
    std::string name_;
    ParameterValueKind kind_;
    std::unique_ptr<ParameterTaper> taper_;     // never null
    std::unique_ptr<ParameterDisplay> display_; // never null
    bool automatable_;
    std::int32_t numberOfSteps_ = 128;          // what a host offers for a continuous control
    ParameterType type_ = ParameterType::Continuous;
    double defaultNormalized_;
    double normalized_;
};

// The three forms the plug-in makes.

// Boolean, binary taper, binary display (falseText, trueText); two steps, discrete.
std::unique_ptr<Parameter> makeBooleanParameter(std::string id, std::string name, bool defaultValue,
                                                std::string falseText, std::string trueText, bool automatable);

// Float with a linear taper minimum to maximum and the number display; continuous.
std::unique_ptr<Parameter> makeFloatParameter(std::string id, std::string name, float defaultReal, float minimum,
                                              float maximum, bool automatable);

// Integer over the states 0 to labels.size() - 1, state taper, state display of the labels;
// discrete, one step per state.
std::unique_ptr<Parameter> makeStateParameter(std::string id, std::string name, std::int32_t defaultState,
                                              std::vector<std::string> labels, bool automatable);

} // namespace mivoaax
