/*
 * Holds the three interfaces Initialize hands in and opens the editor's frame in the view
 * container's native window. Uninitialize deletes the view before it forgets them, and
 * OpenEditorFrame does nothing until a derived editor overrides it.
 */
#include "AAX_CEffectGUI.h"

#include "IViewContainer.h"

namespace mivoaax {

Result AAX_CEffectGUI::Initialize(IController* newController, IEffectParameters* effect, IViewContainer* container)
{
    controller = newController;
    effectParameters = effect;
    viewContainer = container;
    return kSuccess;
}

Result AAX_CEffectGUI::Uninitialize()
{
    if (viewContainer != nullptr) {
        // Runs while the three pointers are still set, so a derived DeleteViewContainer can still
        // use them.
        DeleteViewContainer();
    }
    controller = nullptr;
    effectParameters = nullptr;
    viewContainer = nullptr;
    return kSuccess;
}

Result AAX_CEffectGUI::CreateViewContainer()
{
    if (viewContainer == nullptr) {
        return kSuccess;
    }
    const ViewContainerType type = viewContainer->GetType();
    void* window = viewContainer->GetNativeWindow();
    if ((type == ViewContainerType::X11Window || type == ViewContainerType::OffscreenFrame) && window != nullptr) {
        OpenEditorFrame(window);
    }
    return kSuccess;
}

Result AAX_CEffectGUI::GetViewSize(ViewSize* size)
{
    if (size == nullptr) {
        return kErrorNullObject;
    }
    *size = ViewSize{};
    return kSuccess;
}

void AAX_CEffectGUI::OpenEditorFrame(void*)
{
}

} // namespace mivoaax
