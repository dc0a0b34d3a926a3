// The file-information field of MivoHost's main window: a text field that keeps a long message
// whole (layOutFileInfo) instead of showing a one-line cut of it.
#pragma once

#include "CTextEdit.h"

#include <cstdint>

// Drawn: the back colour, then the text inside the rectangle less the text inset, as
// layOutFileInfo fits it there from the field's font: one line when it fits, else wrapped over the
// lines the height takes in a smaller font, long file names shortened in the middle if need be.
// The lines are placed by the field's alignment and centred as a block vertically. Everything else
// (no mouse input, no keys) as CTextEdit.
// GUI thread only.
class FileInfoField final : public mivokit::CTextEdit
{
public:
    FileInfoField(const mivokit::CRect& size, mivokit::IControlListener* listener, std::int32_t tag);
    mivokit::CView* newCopy() const override { return new FileInfoField(*this); }

    void draw(mivokit::CDrawContext& context) override;
};
