// The AAX editor's frame: a kit frame that hands the keys it does not use to its window.
#pragma once

#include "CFrame.h"

namespace mivoaax {
class IEffectParameters;
}

// A key that no view of the frame takes goes to the frame's window as a key press of its own,
// under the Windows key code of its kit key (ParentKeyCode.h): a character key, next and enter
// arrive with code 0 (no key), equals as code 57. The frame answers handled when that post
// succeeded.
// Host GUI thread only; reference counted like every kit frame.
class VSTGUI_ContentView : public mivokit::CFrame
{
public:
    // effect: the instance's effect-parameters object (not owned, kept only).
    VSTGUI_ContentView(mivoaax::IEffectParameters* effect, const mivokit::CRect& size,
                       mivokit::VSTGUIEditorInterface* editor);
    ~VSTGUI_ContentView() override;

    std::int32_t platformOnKeyDown(const mivokit::VstKeyCode& key) override;

    mivoaax::IEffectParameters* getEffectParameters() const noexcept { return effectParameters; }

private:
    mivoaax::IEffectParameters* effectParameters; // not owned
};
