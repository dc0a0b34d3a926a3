// The frame the AAX editor opens in the host's window.
#pragma once

#include "VSTGUI_ContentView.h"

namespace mivoaax {
class IViewContainer;
}

// A frame of zero size whose editor is the product editor part, which sizes it when it opens.
// Keeps the host's view container (not owned). Host GUI thread only.
class CSRVMainAAXView : public VSTGUI_ContentView
{
public:
    CSRVMainAAXView(mivoaax::IEffectParameters* effect, mivokit::VSTGUIEditorInterface* editor,
                    mivoaax::IViewContainer* container);

    mivoaax::IViewContainer* getViewContainer() const noexcept { return viewContainer; }

private:
    mivoaax::IViewContainer* viewContainer; // not owned
};
