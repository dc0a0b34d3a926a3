// A host's property map: the numbered properties of one component or one meter description.
#pragma once

#include "AAXProperties.h"
#include "AAXResult.h"

namespace mivoaax {

// Implemented by the host; the map belongs to the host. Called only inside the description call,
// on the host's thread.
class IPropertyMap {
public:
    // Sets property `id` to `value`. Adding an id again replaces its value.
    virtual Result AddProperty(PropertyId id, PropertyValue value) = 0;

protected:
    ~IPropertyMap() = default;
};

} // namespace mivoaax
