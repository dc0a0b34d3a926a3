#pragma once

#include "ParamCurve.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSRVDSPAlgInterface;

// The description and current value of one plug-in parameter: name, unit or value labels, range,
// step, curve, and the current and default value, each held normalised (0 to 1) and plain (in
// the parameter's own unit; for lists the position 0 to count - 1).
//
// A plain record, copied by value. A parameter table holds descriptors without owner; a DSP
// algorithm object holds copies bound to itself (BindToOwner), and every accepted change of value
// sets that owner's changed flag.
//
// Invariant: after every change plainValue and normalisedValue describe the same value under the
// curve, except that a CurveMinusInf parameter at its minimum holds normalised 0 and that list
// positions are rounded only when read (GetPlainValue).
//
// Nothing here clamps a normalised value: n above 1 gives a plain value above maximum. The
// boundaries that take values from outside the plug-in clamp before they call in.
//
// Not thread-safe; a descriptor is changed and read by its owner's callers in turn. The mappings,
// SetNormalisedValue and GetPlainValue allocate nothing; copies and GetValueText do.
class ParamDescriptor
{
public:
    CSRVDSPAlgInterface* owner = nullptr; // the DSP algorithm object whose parameter this is; null in a table
    double normalisedValue = 0.0;         // current value, normalised
    double plainDefault = 0.0;            // default value, plain
    double normalisedDefault = 0.0;       // default value, normalised
    double plainValue = 0.0;              // current value, plain
    double minimum = 0.0;                 // lowest plain value
    double maximum = 0.0;                 // highest plain value
    double step = 0.0;                    // step between plain values, for hosts and controls; nothing here rounds to it
    std::vector<std::string> labels;      // numeric curves: one entry, the unit; CurveList: the labels in order
    std::string name;                     // display name
    ParamCurve curve = CurveLinear;       // mapping and text rule
    std::array<std::int32_t, 3> attributes{}; // carried and copied only

    // Both forms set plainValue = plainDefault = plainDefaultValue and normalisedValue =
    // normalisedDefault = PlainToNormalised(plainDefaultValue); owner is null.
    ParamDescriptor(std::string name, std::string unit, double minimum, double maximum, double step,
                    double plainDefaultValue, ParamCurve curve, std::int32_t attribute0, std::int32_t attribute1,
                    std::int32_t attribute2);
    ParamDescriptor(std::string name, std::vector<std::string> labels, double minimum, double maximum, double step,
                    double plainDefaultValue, ParamCurve curve, std::int32_t attribute0, std::int32_t attribute1,
                    std::int32_t attribute2);

    // A copy of descriptorTemplate owned by owner. A CurveList copy holds its plain value rounded
    // to a whole position (add one half, truncate).
    static ParamDescriptor BindToOwner(const ParamDescriptor& descriptorTemplate, CSRVDSPAlgInterface* owner);

    // The plain value of normalised n under the curve; n is not clamped. CurveLogarithmic gives
    // maximum itself at n == 1; CurveInteger rounds half away from zero (saturating; a NaN gives
    // minimum); CurveSquare is minimum + n^2 (maximum - minimum); every other curve is linear.
    static double MapNormalisedToPlain(double n, ParamCurve curve, double minimum, double maximum) noexcept;

    // MapNormalisedToPlain with this descriptor's curve and range. Changes nothing.
    double NormalisedToPlain(double n) const noexcept;

    // The normalised value of plain x. CurveLogarithmic: clamped to 0..1 after mapping (x itself
    // is not clamped). CurveSquare: sqrt((x - minimum) / range), not clamped. Every other curve:
    // 0 when the range is empty; else x is clamped to minimum..maximum first, so the result lies
    // in 0..1; CurveInteger lands on a whole plain value. Changes nothing.
    double PlainToNormalised(double x) const noexcept;

    // Sets normalisedValue = n (not clamped) and plainValue = NormalisedToPlain(n); a CurveMinusInf
    // result equal to minimum sets normalisedValue to 0. Then sets the owner's changed flag.
    // A NaN is ignored: nothing changes and the owner is not marked. Returns the plain value.
    double SetNormalisedValue(double n) noexcept;

    // x clamped to minimum..maximum (a NaN stays NaN).
    double ClampPlainValue(double x) const noexcept;

    // plainValue; for CurveList rounded to a whole position (add one half, truncate; NaN gives 0,
    // huge values saturate).
    double GetPlainValue() const noexcept;

    // The display text of value, or of the current plain value when value is negative or NaN
    // (callers that want the current value pass -1). The number is "%.1f" ("%ld" of the value
    // rounded half away from zero for CurveInteger), in the C locale and cut to 16 characters.
    //   withUnit and withName: name + ": " + number + " " + label
    //   withUnit alone:        number + " " + label
    //   without withUnit:      the label for CurveList, the number for every other curve
    // The label is the unit, a list label, a two-state label or empty; see ParamCurve. A list
    // shows the label at position max(0, value + 0.5 truncated); the position one past the last
    // label still shows the last one, positions beyond it show none. May throw std::bad_alloc.
    std::string GetValueText(bool withName, bool withUnit, double value) const;
};
