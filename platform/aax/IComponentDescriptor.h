// A host's component descriptor: one processing component (one stem format) of an effect.
#pragma once

#include "AAXContext.h"
#include "AAXFourCharCode.h"
#include "AAXResult.h"
#include "IPropertyMap.h"

#include <cstdint>

namespace mivoaax {

// Implemented by the host; the descriptor belongs to the host, which copies what it holds when
// the effect descriptor's AddComponent takes it, so one descriptor can be cleared and filled again
// for the next component. Called only inside the description call, on the host's thread. Texts are
// UTF-8 and need to live only for the call.
class IComponentDescriptor {
public:
    // Forgets every field, meter and procedure added so far.
    virtual Result Clear() = 0;
    // The context field that receives the input channel buffers.
    virtual Result AddAudioIn(ContextField field) = 0;
    // The context field that receives the output channel buffers.
    virtual Result AddAudioOut(ContextField field) = 0;
    // The context field that receives the number of frames of each render call.
    virtual Result AddAudioBufferLength(ContextField field) = 0;
    // The context field that receives the meter taps, one per code in `meterIds` (meterCount of
    // them, in tap order).
    virtual Result AddMeters(ContextField field, const FourCharCode* meterIds, std::uint32_t meterCount) = 0;
    // A context field that points at sizeInBytes bytes of per-instance data the host keeps, filled
    // by the packets the instance posts. `options` is passed through to the host.
    virtual Result AddPrivateData(ContextField field, std::int32_t sizeInBytes, std::int32_t options) = 0;
    // A new, empty property map owned by the host; null when the host has none to give.
    virtual IPropertyMap* NewPropertyMap() = 0;
    // The component's render procedure with its properties. The three optional procedures and
    // outputs may be null.
    virtual Result AddProcessProc_Native(RenderProcedure render, IPropertyMap* properties,
                                         InstanceInitProcedure instanceInit,
                                         BackgroundProcedure background, ProcessProcId* procId) = 0;

protected:
    ~IComponentDescriptor() = default;
};

} // namespace mivoaax
