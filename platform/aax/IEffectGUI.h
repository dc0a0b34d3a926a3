// What the host sees of an instance's editor object: the instance's editor inside the host's window.
#pragma once

#include "AAXResult.h"
#include "HostObject.h"

#include <cstdint>

namespace mivoaax {

class IController;
class IEffectParameters;
class IViewContainer;

// The editor's size in pixels, as the host sizes the window it offers.
struct ViewSize {
    float width = 0.0f;
    float height = 0.0f;
};

// Made by the create procedure of kind ProcPtrKind::EffectGUI.
//
// The host calls, on its GUI thread and in this order: Initialize (the instance's controller and
// effect-parameters object, and the view container, each valid until Uninitialize), then
// CreateViewContents, GetViewSize, CreateViewContainer (the editor opens in the container's
// window); while the window is shown TimerWakeup periodically, ParameterUpdated after a host
// parameter changed and SetControlHighlightInfo; then DeleteViewContainer before the window goes,
// and Uninitialize before its last Release. No operation throws.
class IEffectGUI : public IHostObject {
public:
    virtual Result Initialize(IController* controller, IEffectParameters* effect, IViewContainer* container) = 0;
    virtual Result Uninitialize() = 0;
    virtual Result CreateViewContents() = 0;
    virtual Result CreateViewContainer() = 0;
    virtual Result DeleteViewContainer() = 0;
    virtual Result GetViewSize(ViewSize* size) = 0;
    // The host's periodic call while the editor is shown (about 30 times a second).
    virtual Result TimerWakeup() = 0;
    // The host parameter `id` has a new value.
    virtual Result ParameterUpdated(const char* id) = 0;
    // The host asks to show (or stop showing) parameter `id` as highlighted, in the host's
    // colour number.
    virtual Result SetControlHighlightInfo(const char* id, bool highlighted, std::int32_t colour) = 0;

protected:
    ~IEffectGUI() override = default;
};

} // namespace mivoaax
