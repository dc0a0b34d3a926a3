/*
 * Implements the AAX editor's frame, which stores the effect-parameters pointer it was given and
 * posts each key its views did not handle to its platform window.
 */
#include "VSTGUI_ContentView.h"

#include "ParentKeyCode.h"

#include "IPlatformFrame.h"
#include "ReferenceCounted.h"

VSTGUI_ContentView::VSTGUI_ContentView(mivoaax::IEffectParameters* effect, const mivokit::CRect& size,
                                       mivokit::VSTGUIEditorInterface* editor)
    : mivokit::CFrame(size, editor), effectParameters(effect)
{
}

VSTGUI_ContentView::~VSTGUI_ContentView() = default;

std::int32_t VSTGUI_ContentView::platformOnKeyDown(const mivokit::VstKeyCode& key)
{
    // A view's key handler may close the editor, which releases the frame.
    const mivokit::SharedPointer<VSTGUI_ContentView> keepAlive(this);
    const std::int32_t result = mivokit::CFrame::platformOnKeyDown(key);
    // Posting stops here when a view handled the key, or when the platform frame is gone, for
    // instance after a handler closed the editor.
    if (result == mivokit::kKeyHandled || getPlatformFrame() == nullptr)
    {
        return result;
    }
    // The round trip through the Windows code turns characters, next and enter into the empty key.
    const mivokit::VstKeyCode parentKey = aaxeditor::keyOfWindowsKeyCode(aaxeditor::windowsKeyCodeOf(key));
    return getPlatformFrame()->postKeyToParent(parentKey) ? mivokit::kKeyHandled : mivokit::kKeyNotHandled;
}
