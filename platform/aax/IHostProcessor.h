// What the host sees of an instance's offline (AudioSuite) processor: analysis and rendering of a selected region.
#pragma once

#include "HostObject.h"

namespace mivoaax {

// Made by the create procedure of kind ProcPtrKind::HostProcessor.
class IHostProcessor : public IHostObject {
protected:
    ~IHostProcessor() override = default;
};

} // namespace mivoaax
