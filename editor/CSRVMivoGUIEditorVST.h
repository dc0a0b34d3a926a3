#pragma once

#include "CSRVGuiEditor.h"

class CSRVAudioPlugInVST2;

// The product's VST 2.4 editor as the effect makes it, for now with nothing in it: the window size
// of the product (454 x 375) and an empty frame of that size while open, so that the host sizes
// and opens its window and the editor timer runs. The control set comes with the product editor.
// GUI thread only.
class CSRVMivoGUIEditorVST : public CSRVGuiEditor
{
public:
    static constexpr std::int16_t kWidthPx = 454;
    static constexpr std::int16_t kHeightPx = 375;

    // Registers with effect (not owned), which takes the editor with SetOwnEditor.
    explicit CSRVMivoGUIEditorVST(CSRVAudioPlugInVST2* effect);
    ~CSRVMivoGUIEditorVST() override;

    // Opens a frame of editorRect's size in parentWindow, then the base's open; false, with
    // nothing open, when the frame cannot open there.
    bool open(void* parentWindow) override;
    // The base's close (the timer stops), then the frame goes.
    void close() override;
    void updateBackground() override {}
};
