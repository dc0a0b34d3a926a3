// A host's effect descriptor: everything one effect offers.
#pragma once

#include "AAXFourCharCode.h"
#include "AAXProperties.h"
#include "AAXResult.h"
#include "HostObject.h"
#include "IComponentDescriptor.h"
#include "IPropertyMap.h"

namespace mivoaax {

// Implemented by the host; the descriptor belongs to the host. Called only inside the description
// call, on the host's thread. Texts are UTF-8 and need to live only for the call.
class IEffectDescriptor {
public:
    // A new, empty component descriptor owned by the host; null when the host has none to give.
    virtual IComponentDescriptor* NewComponentDescriptor() = 0;
    // The effect's name as the host shows it.
    virtual Result AddName(const char* name) = 0;
    virtual Result AddCategory(EffectCategory category) = 0;
    // Takes a copy of what the component descriptor holds now.
    virtual Result AddComponent(IComponentDescriptor* component) = 0;
    // The procedure that makes instance objects of `kind`.
    virtual Result AddProcPtr(CreateProcedure procedure, ProcPtrKind kind) = 0;
    // A new, empty property map owned by the host; null when the host has none to give.
    virtual IPropertyMap* NewPropertyMap() = 0;
    // A meter the components' meter lists refer to by `meterId`, with its shown name and its
    // properties.
    virtual Result AddMeterDescription(FourCharCode meterId, const char* name, IPropertyMap* properties) = 0;

protected:
    ~IEffectDescriptor() = default;
};

} // namespace mivoaax
