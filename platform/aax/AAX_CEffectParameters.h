// The library's base of an instance's parameters object: host parameters, chunks, notifications and the link between the host's render calls and the instance.
#pragma once

#include "HostObject.h"
#include "IEffectParameters.h"

namespace mivoaax {

// Reference counted, and counted while it lives. The product derives its own class from it.
class AAX_CEffectParameters : public HostObject<IEffectParameters> {
protected:
    ~AAX_CEffectParameters() override = default;
};

} // namespace mivoaax
