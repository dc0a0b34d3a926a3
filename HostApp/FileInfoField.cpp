/*
 * Draws the field's text through layOutFileInfo and turns a left click into valueChanged only when
 * the last drawing cut the text short. draw records in showsWhole_ whether the layout was whole,
 * and onMouseDown reads it to decide whether to take the press. onMouseUp acts only on a press
 * recorded in pressed_, so a click needs both calls on the field.
 */
#include "FileInfoField.h"

#include "FileInfoLayout.h"

#include "CFontDesc.h"

#include <cmath>
#include <utility>

FileInfoField::FileInfoField(const mivokit::CRect& size, mivokit::IControlListener* listener, std::int32_t tag)
    : CTextEdit(size, listener, tag)
{
}

void FileInfoField::draw(mivokit::CDrawContext& context)
{
    drawBack(context, getBackground());
    setDirty(false);
    // Reset before the early returns, so empty or hidden text never keeps an earlier "cut short"
    // state that would still take clicks.
    showsWhole_ = true;
    mivokit::CFontDesc* font = getFont();
    if (getText().empty() || (getStyle() & kNoTextStyle) != 0 || !(font->getSize() > 0)) {
        return;
    }
    const mivokit::CRect area = mivokit::CRect(getViewSize()).inset(getTextInset().x, getTextInset().y);
    context.setFont(font);
    const double pitch = context.getLineHeight();
    // An area 50 high with a pitch of 16 holds 3 lines; a zero pitch gives 1, and a height below
    // one pitch gives 0, which layOutFileInfo raises to 1.
    const auto lineCount = pitch > 0 ? static_cast<std::size_t>(std::floor(area.getHeight() / pitch)) : 1;
    const FileInfoLines layout = layOutFileInfo(getText(), area.getWidth(), lineCount,
                                                [&](std::string_view text) { return context.getStringWidth(text); });
    showsWhole_ = layout.whole;
    if (layout.lines.empty()) {
        return;
    }
    context.setFontColor(getFontColor());
    const auto count = static_cast<double>(layout.lines.size());
    // Two lines of 16 in a height of 50 start 9 below area.top.
    double top = area.top + (area.getHeight() - pitch * count) / 2;
    const mivokit::TextAlign align = (getStyle() & kCenteredTextStyle) != 0 ? mivokit::TextAlign::Centre : getHoriAlign();
    for (const std::string& line : layout.lines) {
        context.drawString(line, mivokit::CRect(area.left, top, area.right, top + pitch), align, getAntialias());
        top += pitch;
    }
}

mivokit::MouseEventResult FileInfoField::onMouseDown(const mivokit::CPoint& /*where*/,
                                                     const mivokit::CButtonState& buttons)
{
    pressed_ = !showsWhole_ && buttons.isLeftButtonOnly();
    return pressed_ ? mivokit::kMouseEventHandled : mivokit::kMouseEventNotHandled;
}

mivokit::MouseEventResult FileInfoField::onMouseUp(const mivokit::CPoint& where,
                                                   const mivokit::CButtonState& /*buttons*/)
{
    // The press is cleared whatever follows, so each release needs its own press.
    if (!std::exchange(pressed_, false)) {
        return mivokit::kMouseEventNotHandled;
    }
    // A release outside the field ends the press without telling the listener.
    if (getViewSize().pointInside(where) && getListener() != nullptr) {
        getListener()->valueChanged(this);
    }
    return mivokit::kMouseEventHandled;
}
