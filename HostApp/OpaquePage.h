// A page of MivoHost's main window: an opaque container that hides what lies under it from the
// mouse as it hides it from the eye.
#pragma once

#include "CViewContainer.h"

// The kit passes a press that no view takes on to what lies under it. Under the main page's strip
// lie the settings page's controls (Back where Settings is, the watch-folder switch under
// Analyze & Process), and under the when-added group the source-folder rows: unseen, they would
// act on a click on a disabled button or on the page's bare ground. An OpaquePage offers a press,
// a move or a wheel turn on its area to its own visible, mouse-enabled children as any container
// does; what none of them takes ends here. A hidden page takes nothing (the kit passes it over).
// GUI thread only.
class OpaquePage final : public mivokit::CViewContainer
{
public:
    // Opaque, in `background`.
    OpaquePage(const mivokit::CRect& size, const mivokit::CColor& background);
    OpaquePage(const OpaquePage&) = delete;
    mivokit::CView* newCopy() const override { return nullptr; }

    mivokit::MouseEventResult onMouseDown(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
    mivokit::MouseEventResult onMouseMoved(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
    bool onWheel(const mivokit::CPoint& where, float distance, const mivokit::CButtonState& buttons) override;
};
