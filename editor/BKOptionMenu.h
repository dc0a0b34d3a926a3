// The editor's option menu, greyed while the settings are locked.
#pragma once

#include "DisabledLook.h"
#include "EditorControlBases.h"

#include <cstdint>

// The kit's option menu; while disabled it takes no mouse input and its whole rectangle is drawn
// over with disabledColor. Constructed as the kit's menu: rectangle, listener, tag, background,
// background while the popup is open, style.
// GUI thread only.
class BKOptionMenu : public mivokit::DisabledLook<EditorOptionMenuBase> {
public:
    using DisabledLook::DisabledLook;
    ~BKOptionMenu() override;

    void draw(mivokit::CDrawContext& context) override;
};
