// The native render procedures of the three components, called by the host on its real-time
// thread with the context records of one or more instances (see mivoaax::RenderProcedure).
#pragma once

#include "AAXContext.h"

namespace aaxmivo {

// One procedure per stem format: 1, 2 and 6 channels. For each record, first to last:
// - Master Bypass on (field 0 not 0): the inputs are copied to the outputs; both the input and the
//   output tap of each channel take the input's peak. The effect is not called.
// - No effect address in field 1 yet (no packet delivered): the same, so the instance passes its
//   audio through until its effect is known.
// - Otherwise the effect (field 1) gets SetChannelsOnce(n, n) and ProcessBlock; then each input tap
//   takes its input's peak (read before processing, so a host rendering in place meters what came
//   in) and each output tap its output's peak.
// A tap takes the larger of its value and the block's largest absolute sample: the procedures
// never lower or reset a tap (the host does). Taps are reached through their own pointers in the
// component's meter-list order, inputs first. No allocation, lock or throw here; the effect's
// ProcessBlock keeps the same rules.
void RenderMono(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last);
void RenderStereo(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last);
void Render5_1(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last);

} // namespace aaxmivo
