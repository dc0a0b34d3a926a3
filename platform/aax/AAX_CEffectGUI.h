// The library's base of an instance's editor object: the instance's editor inside the host's window.
#pragma once

#include "HostObject.h"
#include "IEffectGUI.h"

namespace mivoaax {

// Keeps what Initialize hands in and opens the editor in the view container's window. Every
// operation answers kSuccess and does nothing unless a derived editor overrides it; the product
// derives its editor from it. Reference counted, and counted while it lives. Host GUI thread.
class AAX_CEffectGUI : public HostObject<IEffectGUI> {
public:
    Result Initialize(IController* controller, IEffectParameters* effect, IViewContainer* container) override;
    // Forgets the three interfaces (DeleteViewContainer first when a container is still set).
    Result Uninitialize() override;
    Result CreateViewContents() override { return kSuccess; }
    // When the view container holds a window (an X11 window id or an offscreen window handle, not
    // null): OpenEditorFrame with it. Otherwise no frame opens. kSuccess either way.
    Result CreateViewContainer() override;
    Result DeleteViewContainer() override { return kSuccess; }
    // The size of a zero-size editor here.
    Result GetViewSize(ViewSize* size) override;
    Result TimerWakeup() override { return kSuccess; }
    Result ParameterUpdated(const char*) override { return kSuccess; }
    Result SetControlHighlightInfo(const char*, bool, std::int32_t) override { return kSuccess; }

    IController* GetController() const noexcept { return controller; }
    IEffectParameters* GetEffectParameters() const noexcept { return effectParameters; }
    IViewContainer* GetViewContainer() const noexcept { return viewContainer; }

protected:
    ~AAX_CEffectGUI() override = default;

    // Opens the editor's frame in the container's window; called by CreateViewContainer.
    virtual void OpenEditorFrame(void* nativeWindow);

private:
    IController* controller = nullptr;             // not owned
    IEffectParameters* effectParameters = nullptr; // not owned
    IViewContainer* viewContainer = nullptr;       // not owned
};

} // namespace mivoaax
