// The library's base of an instance's editor object: the instance's editor inside the host's window.
#pragma once

#include "HostObject.h"
#include "IEffectGUI.h"

namespace mivoaax {

// Reference counted, and counted while it lives. The product derives its own class from it.
class AAX_CEffectGUI : public HostObject<IEffectGUI> {
protected:
    ~AAX_CEffectGUI() override = default;
};

} // namespace mivoaax
