// The kit controls that the editor's slider and option menu are built on.
#pragma once

// Inside an AAX host every mouse event on a parameter control goes to the host first, so the AAX
// build puts the host-aware AAX_CSlider and AAX_COptionMenu (same constructor arguments) under
// CHorizontalSliderWithText and BKOptionMenu. The choice is made when the editor is compiled:
// MIVO_EDITOR_AAX_CONTROLS=1 selects the host-aware classes, which the AAX editor library supplies.
// Without it, the kit's own classes serve.
#ifndef MIVO_EDITOR_VST2
#error "MIVO_EDITOR_VST2 must be defined: the editor library of a build chooses the control bases"
#endif
#if defined(MIVO_EDITOR_AAX_CONTROLS) && MIVO_EDITOR_AAX_CONTROLS
#include "AAX_COptionMenu.h"
#include "AAX_CSlider.h"

using EditorSliderBase = AAX_CSlider;
using EditorOptionMenuBase = AAX_COptionMenu;
#else
#include "COptionMenu.h"
#include "CSlider.h"

using EditorSliderBase = mivokit::CSlider;
using EditorOptionMenuBase = mivokit::COptionMenu;
#endif
