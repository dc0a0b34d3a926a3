// The grey look of a control that is switched off: the plug-in editor's controls while the
// settings are locked, MivoHost's push buttons while their action is not available.
#pragma once

#include "CColor.h"
#include "CDrawContext.h"
#include "CRect.h"

namespace mivokit {

// Adds an enabled flag to a kit control. A disabled control takes no mouse input and is drawn
// with disabledColor (a translucent grey) over the area the subclass chooses. Enabled at
// construction.
// GUI thread only.
template <class KitControl>
class DisabledLook : public KitControl {
public:
    using KitControl::KitControl;

    static constexpr CColor disabledColor{120, 120, 120, 198};

    bool isEnabled() const noexcept { return enabled_; }

    // When the flag changes: switches the mouse input to match and redraws. Setting the flag it
    // already has does nothing, not even a redraw.
    void setEnabled(bool enabled)
    {
        if (enabled == enabled_) {
            return;
        }
        enabled_ = enabled;
        this->setMouseEnabled(enabled);
        this->invalid();
    }

protected:
    // Fills `area` with disabledColor while the control is disabled.
    void drawDisabledOverlay(CDrawContext& context, const CRect& area) const
    {
        if (!enabled_) {
            context.setFillColor(disabledColor);
            context.drawRect(area, DrawStyle::Filled);
        }
    }

private:
    bool enabled_ = true;
};

} // namespace mivokit
