// A host's collection: what a plug-in library offers, filled by its description entry point.
#pragma once

#include "AAXResult.h"
#include "IEffectDescriptor.h"

#include <cstdint>

namespace mivoaax {

// Implemented by the host; the collection belongs to the host. Called only inside the description
// call, on the host's thread. Texts are UTF-8 and need to live only for the call.
class ICollection {
public:
    // A new, empty effect descriptor owned by the host; null when the host has none to give.
    virtual IEffectDescriptor* NewDescriptor() = 0;
    // Adds the effect described by `descriptor` under its reverse-domain identifier.
    virtual Result AddEffect(const char* effectId, IEffectDescriptor* descriptor) = 0;
    virtual Result SetManufacturerName(const char* name) = 0;
    // A name of the library; a host shows the longest that fits.
    virtual Result AddPackageName(const char* name) = 0;
    virtual Result SetPackageVersion(std::uint32_t version) = 0;

protected:
    ~ICollection() = default;
};

} // namespace mivoaax
