// What the host sees of an instance's parameters object: host parameters, chunks, notifications and the link between the host's render calls and the instance.
#pragma once

#include "HostObject.h"

namespace mivoaax {

// Made by the create procedure of kind ProcPtrKind::EffectParameters.
class IEffectParameters : public IHostObject {
protected:
    ~IEffectParameters() override = default;
};

} // namespace mivoaax
