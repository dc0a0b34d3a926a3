// Tapers: how a host parameter's normalised value (0 to 1, what the host automates) maps to the
// value the instance works with (its "real" value).
#pragma once

#include <cstdint>

namespace mivoaax {

// Read-only after construction; any thread. Normalised inputs outside 0 to 1 are clamped; a NaN
// is the caller's to refuse.
class ParameterTaper {
public:
    virtual ~ParameterTaper() = default;
    virtual double normalizedToReal(double normalized) const noexcept = 0;
    // The normalised value of a real value; real values outside the taper's range are clamped.
    virtual double realToNormalized(double real) const noexcept = 0;
};

// Two states: below one half is false (0), from one half on true (1).
class BinaryTaper final : public ParameterTaper {
public:
    double normalizedToReal(double normalized) const noexcept override;
    double realToNormalized(double real) const noexcept override;
};

// minimum + n (maximum - minimum).
class LinearTaper final : public ParameterTaper {
public:
    LinearTaper(double minimum, double maximum) noexcept : minimum_(minimum), maximum_(maximum) {}
    double normalizedToReal(double normalized) const noexcept override;
    double realToNormalized(double real) const noexcept override;

private:
    double minimum_;
    double maximum_;
};

// Whole states minimum to maximum (0 to count - 1 for a list): n (maximum - minimum) rounded to the
// nearest state.
class StateTaper final : public ParameterTaper {
public:
    StateTaper(std::int32_t minimum, std::int32_t maximum) noexcept : minimum_(minimum), maximum_(maximum) {}
    double normalizedToReal(double normalized) const noexcept override;
    double realToNormalized(double real) const noexcept override;

private:
    std::int32_t minimum_;
    std::int32_t maximum_;
};

} // namespace mivoaax
