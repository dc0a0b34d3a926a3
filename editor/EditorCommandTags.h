// The tags of the editor's command controls.
#pragma once

#include "ValueIndexBase.h"

#include <cstdint>

// Tags below these are value indices (parameters and status values) that the editor passes to
// the plug-in; a command tag is handled by the editor itself. The AAX build numbers its value
// indices one higher, and its commands move up with them.
inline constexpr std::int32_t kPresetMenuTag = kValueIndexBase + 24;
inline constexpr std::int32_t kAboutButtonTag = kValueIndexBase + 26;
// The about box: reported with value 0 when the box is to close.
inline constexpr std::int32_t kAboutBoxTag = kValueIndexBase + 27;
