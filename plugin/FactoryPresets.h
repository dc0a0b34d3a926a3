#pragma once

#include "ParameterTable.h"

// Replaces the content of presets with the product's ten factory presets, indices 0 to 9, each
// with isFactory 1 and eight plain values in parameter order (list parameters as positions).
// Preset 0, "Default", also gives the parameters their defaults. May throw std::bad_alloc.
void buildFactoryPresets(FactoryPresetMap& presets);
