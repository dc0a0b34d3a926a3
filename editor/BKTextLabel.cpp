/*
 * Draws the kit's text label, then lets drawDisabledOverlay cover its rectangle.
 */
#include "BKTextLabel.h"

BKTextLabel::~BKTextLabel() = default;

void BKTextLabel::draw(mivokit::CDrawContext& context)
{
    DisabledLook::draw(context);
    drawDisabledOverlay(context, getViewSize());
}
