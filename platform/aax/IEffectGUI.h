// What the host sees of an instance's editor object: the instance's editor inside the host's window.
#pragma once

#include "HostObject.h"

namespace mivoaax {

// Made by the create procedure of kind ProcPtrKind::EffectGUI.
class IEffectGUI : public IHostObject {
protected:
    ~IEffectGUI() override = default;
};

} // namespace mivoaax
