// What an effect tells a host about one parameter's steps and ranges (effGetParameterProperties).
// The host owns the record; the effect fills it.
#pragma once

#include "AEffect.h"
#include "VstLimits.h"

enum VstParameterFlags : VstInt32 {
    kVstParameterIsSwitch = 1 << 0,             // two states: off (0) and on (1)
    kVstParameterUsesIntegerMinMax = 1 << 1,    // minInteger and maxInteger are valid
    kVstParameterUsesFloatStep = 1 << 2,        // the three float steps are valid
    kVstParameterUsesIntStep = 1 << 3,          // stepInteger and largeStepInteger are valid
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

struct VstParameterProperties {
    float stepFloat;      // normalised step (kVstParameterUsesFloatStep)
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];           // zero-terminated
    VstInt32 flags;       // VstParameterFlags
    VstInt32 minInteger;  // plain range (kVstParameterUsesIntegerMinMax)
    VstInt32 maxInteger;
    VstInt32 stepInteger; // plain steps (kVstParameterUsesIntStep)
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

static_assert(sizeof(VstParameterProperties) == 152, "VstParameterProperties layout");
