// The native render procedures of the three components, called by the host on its real-time
// thread with the context records of one or more instances (see mivoaax::RenderProcedure).
#pragma once

#include "AAXContext.h"

namespace aaxmivo {

// One procedure per stem format: 1, 2 and 6 channels. Until an instance's effect object takes part
// in rendering, each passes its inputs to its outputs unchanged. No allocation, lock or throw.
void RenderMono(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last);
void RenderStereo(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last);
void Render5_1(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last);

} // namespace aaxmivo
