// The file-information field of MivoHost's main window: a text field that shows a message whole,
// in the field's own font, or its first words and a cue that a click shows all of it.
#pragma once

#include "CTextEdit.h"

#include <cstdint>

// Drawn: the back colour, then the text inside the rectangle less the text inset, as
// layOutFileInfo fits it there over the lines of the field's font that the height holds (at least
// one). The lines are placed by the field's alignment and centred as a block vertically.
// While the text shown is not whole, a left click (press and release over the field) tells the
// listener (valueChanged), which shows the whole text; otherwise the field takes no mouse input,
// and never keys.
// GUI thread only.
class FileInfoField final : public mivokit::CTextEdit
{
public:
    FileInfoField(const mivokit::CRect& size, mivokit::IControlListener* listener, std::int32_t tag);
    mivokit::CView* newCopy() const override { return new FileInfoField(*this); }

    void draw(mivokit::CDrawContext& context) override;
    mivokit::MouseEventResult onMouseDown(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
    mivokit::MouseEventResult onMouseUp(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;

    // The text last drawn was all of it (true before the first draw).
    bool showsWholeText() const noexcept { return showsWhole_; }

private:
    bool showsWhole_ = true;
    bool pressed_ = false;
};
