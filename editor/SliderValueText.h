// The text a value slider shows for its value.
#pragma once

#include <string>

// How CHorizontalSliderWithText turns its normalised value into text: a fixed word at either end
// of the range, or else the plain value snapped to the step, with one decimal and the unit.
struct SliderTextFormat {
    float minimum = 0.0f; // plain value at normalised 0
    float maximum = 1.0f; // plain value at normalised 1
    float step = 0.0f;    // plain step the value snaps to; 0 snaps nothing
    std::string label;    // put in front of the number when showLabel
    std::string unit;     // after the number and a space when showUnit
    bool showLabel = false;
    bool showUnit = true;
    float bottomThreshold = 0.0f; // values up to this (normalised) show bottomText, when it is not empty
    std::string bottomText;
    float topThreshold = 0.0f; // values from 1 - topThreshold up show topText, when it is not empty
    std::string topText;
};

// The text of normalised value `value` (0 to 1):
//   value <= bottomThreshold and bottomText not empty:   bottomText;
//   else value >= 1 - topThreshold and topText not empty: topText;
//   else p = value x (maximum - minimum), snapped: (whole part of p / step + 0.5) x step + minimum,
//   or p + minimum for a step of 0; the text is [label] p with one decimal [" " unit].
// A value or snapped value that is not finite gives "-", so no such value is ever converted to an
// integer. Numbers are written with a point whatever the process's locale.
// May throw std::bad_alloc.
std::string sliderValueText(const SliderTextFormat& format, float value);
