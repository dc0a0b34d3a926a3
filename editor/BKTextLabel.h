// The editor's text label, greyed while the settings are locked.
#pragma once

#include "DisabledLook.h"

#include "CTextLabel.h"

// The kit's text label; while disabled it takes no mouse input and its whole rectangle is drawn
// over with disabledColor. Constructed as the kit's label: rectangle, text, background, style.
// GUI thread only.
class BKTextLabel : public mivokit::DisabledLook<mivokit::CTextLabel> {
public:
    using DisabledLook::DisabledLook;
    ~BKTextLabel() override;

    void draw(mivokit::CDrawContext& context) override;
};
