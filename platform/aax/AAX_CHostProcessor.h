// The library's base of an instance's offline (AudioSuite) processor: analysis and rendering of a selected region.
#pragma once

#include "HostObject.h"
#include "IHostProcessor.h"

namespace mivoaax {

// Reference counted, and counted while it lives. The product derives its own class from it.
class AAX_CHostProcessor : public HostObject<IHostProcessor> {
protected:
    ~AAX_CHostProcessor() override = default;
};

} // namespace mivoaax
