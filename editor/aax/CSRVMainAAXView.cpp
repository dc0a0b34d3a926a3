/*
 * Builds the content view with an empty rectangle and keeps the host's container pointer.
 */
#include "CSRVMainAAXView.h"

CSRVMainAAXView::CSRVMainAAXView(mivoaax::IEffectParameters* effect, mivokit::VSTGUIEditorInterface* editor,
                                 mivoaax::IViewContainer* container)
    : VSTGUI_ContentView(effect, mivokit::CRect(0, 0, 0, 0), editor), viewContainer(container)
{
}
