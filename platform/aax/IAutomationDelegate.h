// The host's automation of one instance's parameters: what the instance asks the host to do with a
// parameter. The host owns every parameter's value: it answers a value request later (on its own
// time, on its own thread) with IEffectParameters::UpdateParameterNormalizedValue.
#pragma once

#include "AAXResult.h"

namespace mivoaax {

// Implemented by the host; handed to the instance with IEffectParameters::Initialize and valid
// until Uninitialize. Any non-real-time thread. Identifiers are UTF-8 and need to live only for the
// call.
class IAutomationDelegate {
public:
    // Asks the host to give parameter `id` the normalised value (0 to 1).
    virtual Result PostSetValueRequest(const char* id, double normalized) = 0;
    // An edit of `id` begins (a gesture: the host records automation between touch and release).
    virtual Result PostTouchRequest(const char* id) = 0;
    // The edit of `id` ends.
    virtual Result PostReleaseRequest(const char* id) = 0;

protected:
    ~IAutomationDelegate() = default;
};

} // namespace mivoaax
