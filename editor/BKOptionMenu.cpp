/*
 * Draws the kit's option menu, then lets drawDisabledOverlay cover its rectangle.
 */
#include "BKOptionMenu.h"

BKOptionMenu::~BKOptionMenu() = default;

void BKOptionMenu::draw(mivokit::CDrawContext& context)
{
    DisabledLook::draw(context);
    drawDisabledOverlay(context, getViewSize());
}
