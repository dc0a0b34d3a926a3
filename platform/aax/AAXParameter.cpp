/*
 * Implements a parameter's value handling. Every value that comes from the host, from a default or
 * from typed text passes through onTaper. onTaper clamps the value to 0 to 1 and, for boolean and
 * integer kinds, rounds it through the taper onto a whole state. The three factory functions pair
 * each kind with its taper and display, and set the step count and type the host reads.
 */
#include "AAXParameter.h"

#include "AAXText.h"

#include <cmath>
#include <utility>

namespace mivoaax {

// The default uses onTaper, which reads kind_ and taper_. Both are declared, and so initialised,
// before defaultNormalized_.
Parameter::Parameter(std::string id, std::string name, ParameterValueKind kind, double defaultReal,
                     std::unique_ptr<ParameterTaper> taper, std::unique_ptr<ParameterDisplay> display,
                     bool automatable)
    : id_(std::move(id)),
      name_(std::move(name)),
      kind_(kind),
      taper_(std::move(taper)),
      display_(std::move(display)),
      automatable_(automatable),
      defaultNormalized_(onTaper(taper_->realToNormalized(defaultReal))),
      normalized_(defaultNormalized_)
{
}

double Parameter::onTaper(double normalized) const noexcept
{
    const double clamped = normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized);
    // Boolean and integer values live on whole states; a float keeps the host's value as given.
    if (kind_ == ParameterValueKind::Float) {
        return clamped;
    }
    // The round trip through the taper snaps to the nearest state. With three states, 0.3 gives
    // real 0.6, which rounds to 1 and maps back to 0.5.
    return taper_->realToNormalized(taper_->normalizedToReal(clamped));
}

double Parameter::setNormalizedValue(double normalized) noexcept
{
    // A NaN fails every comparison in onTaper and would pass the clamp unchanged, so it is refused
    // here and the old value is kept.
    if (!std::isnan(normalized)) {
        normalized_ = onTaper(normalized);
    }
    return normalized_;
}

std::string Parameter::valueText(double normalized, std::size_t maxBytes) const
{
    // The value is snapped first, so the text names the state the parameter would actually take.
    const std::string text = display_->valueToText(taper_->normalizedToReal(onTaper(normalized)));
    return maxBytes == 0 ? text : std::string(cutText(text, maxBytes));
}

bool Parameter::valueFromText(std::string_view text, double& normalized) const
{
    double real = 0.0;
    if (!display_->textToValue(text, real)) {
        return false;
    }
    // Typed values outside the range are clamped. With a taper of -24 to 0, "-30" gives 0.
    normalized = onTaper(taper_->realToNormalized(real));
    return true;
}

std::unique_ptr<Parameter> makeBooleanParameter(std::string id, std::string name, bool defaultValue,
                                                std::string falseText, std::string trueText, bool automatable)
{
    auto parameter = std::make_unique<Parameter>(
        std::move(id), std::move(name), ParameterValueKind::Boolean, defaultValue ? 1.0 : 0.0,
        std::make_unique<BinaryTaper>(), std::make_unique<BinaryDisplay>(std::move(falseText), std::move(trueText)),
        automatable);
    // These are set after construction because the constructor always leaves 128 steps and
    // Continuous.
    parameter->setNumberOfSteps(2);
    parameter->setType(ParameterType::Discrete);
    return parameter;
}

std::unique_ptr<Parameter> makeFloatParameter(std::string id, std::string name, float defaultReal, float minimum,
                                              float maximum, bool automatable)
{
    return std::make_unique<Parameter>(std::move(id), std::move(name), ParameterValueKind::Float, defaultReal,
                                       std::make_unique<LinearTaper>(minimum, maximum),
                                       std::make_unique<NumberDisplay>(), automatable);
}

std::unique_ptr<Parameter> makeStateParameter(std::string id, std::string name, std::int32_t defaultState,
                                              std::vector<std::string> labels, bool automatable)
{
    // With no labels the taper spans 0 to 0, and every value normalises to 0.
    const auto count = static_cast<std::int32_t>(labels.size());
    auto parameter = std::make_unique<Parameter>(
        std::move(id), std::move(name), ParameterValueKind::Integer, defaultState,
        std::make_unique<StateTaper>(0, count > 0 ? count - 1 : 0),
        std::make_unique<StateDisplay>(std::move(labels)), automatable);
    parameter->setNumberOfSteps(count);
    parameter->setType(ParameterType::Discrete);
    return parameter;
}

} // namespace mivoaax
