// The functions an AAX plug-in library exports, as a host finds them with dlsym by these names.
//
// A host loads the library, checks ACFGetSDKVersion, calls ACFStartup, then GetEffectDescriptions
// to learn what the library offers. It makes instance objects with the create procedures the
// description registered and releases them through their reference counts. Before unloading it asks
// ACFCanUnloadNow, then calls ACFShutdown.
//
// These are the only names the library exports. The component-registry entry points of other AAX
// hosts (ACFRegisterPlugin, ACFRegisterComponent, ACFGetClassFactory) have no counterpart here:
// no host on this platform has such a registry, and the create procedures of the description make
// every instance object.
//
// No exception leaves an entry point.
#pragma once

#include "AAXResult.h"
#include "ICollection.h"
#include "IHostServices.h"

#include <cstdint>

#define MIVO_AAX_EXPORT __attribute__((visibility("default")))

namespace mivoaax {

// The version of the interfaces in this folder, which ACFGetSDKVersion answers. A host built
// against another version must not use the library. Raised whenever an interface changes.
inline constexpr std::uint32_t kInterfaceVersion = 1;

} // namespace mivoaax

extern "C" {

// Fills `collection` with the library's effects. Result: kSuccess, kErrorNullObject (no
// collection, or the host gave no descriptor or property map), or a failure code the host
// answered to AddEffect. Host thread; failed checks reach the host only after ACFStartup.
MIVO_AAX_EXPORT mivoaax::Result GetEffectDescriptions(mivoaax::ICollection* collection);

// Starts the library. `services` (may be null) stays in use until ACFShutdown: failed checks are
// reported to it. Result: kSuccess.
MIVO_AAX_EXPORT mivoaax::Result ACFStartup(mivoaax::IHostServices* services);

// Stops the library: the host's services are no longer used. Result: kSuccess.
MIVO_AAX_EXPORT mivoaax::Result ACFShutdown(void);

// True when no instance object made by a create procedure is alive. Any thread.
MIVO_AAX_EXPORT bool ACFCanUnloadNow(void);

// mivoaax::kInterfaceVersion of the library.
MIVO_AAX_EXPORT std::uint32_t ACFGetSDKVersion(void);

} // extern "C"

namespace mivoaax {

// The entry points' types, for hosts that look them up.
using GetEffectDescriptionsFunction = Result (*)(ICollection*);
using StartupFunction = Result (*)(IHostServices*);
using ShutdownFunction = Result (*)();
using CanUnloadNowFunction = bool (*)();
using GetSDKVersionFunction = std::uint32_t (*)();

} // namespace mivoaax
