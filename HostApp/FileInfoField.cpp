#include "FileInfoField.h"

#include "FileInfoLayout.h"

#include "CFontDesc.h"

FileInfoField::FileInfoField(const mivokit::CRect& size, mivokit::IControlListener* listener, std::int32_t tag)
    : CTextEdit(size, listener, tag)
{
}

void FileInfoField::draw(mivokit::CDrawContext& context)
{
    drawBack(context, getBackground());
    setDirty(false);
    mivokit::CFontDesc* font = getFont();
    if (getText().empty() || (getStyle() & kNoTextStyle) != 0 || !(font->getSize() > 0)) {
        return;
    }
    const mivokit::CRect area = mivokit::CRect(getViewSize()).inset(getTextInset().x, getTextInset().y);
    // Lines scale with the font: the height of a line per pixel of size, measured once.
    context.setFont(font);
    const double lineHeightPerPixel = context.getLineHeight() / font->getSize();
    const auto sized = mivokit::makeOwned<mivokit::CFontDesc>(*font);
    const FileInfoLines layout = layOutFileInfo(
        getText(), area.getWidth(), area.getHeight(), font->getSize(), lineHeightPerPixel,
        [&](std::string_view text, double size) {
            sized->setSize(size);
            context.setFont(sized.get());
            return context.getStringWidth(text);
        });
    if (layout.lines.empty()) {
        return;
    }
    sized->setSize(layout.fontSize);
    context.setFont(sized.get());
    context.setFontColor(getFontColor());
    const double pitch = layout.fontSize * lineHeightPerPixel;
    const auto count = static_cast<double>(layout.lines.size());
    double top = area.top + (area.getHeight() - pitch * count) / 2;
    const mivokit::TextAlign align = (getStyle() & kCenteredTextStyle) != 0 ? mivokit::TextAlign::Centre : getHoriAlign();
    for (const std::string& line : layout.lines) {
        context.drawString(line, mivokit::CRect(area.left, top, area.right, top + pitch), align, getAntialias());
        top += pitch;
    }
}
