#include "CSRVMivoGUIEditorVST.h"

#include "CFrame.h"

CSRVMivoGUIEditorVST::CSRVMivoGUIEditorVST(CSRVAudioPlugInVST2* effect) : CSRVGuiEditor(effect, kEditorValueCount)
{
    editorRect = ERect{0, 0, kHeightPx, kWidthPx};
}

CSRVMivoGUIEditorVST::~CSRVMivoGUIEditorVST()
{
    if (openFlag)
    {
        close();
    }
}

bool CSRVMivoGUIEditorVST::open(void* parentWindow)
{
    if (frame != nullptr)
    {
        return false;
    }
    frame = new mivokit::CFrame(mivokit::CRect(editorRect.left, editorRect.top, editorRect.right, editorRect.bottom), this);
    if (!frame->open(parentWindow))
    {
        frame->forget();
        frame = nullptr;
        return false;
    }
    return CSRVGuiEditor::open(parentWindow);
}

void CSRVMivoGUIEditorVST::close()
{
    CSRVGuiEditor::close();
    if (frame != nullptr)
    {
        frame->close();
        frame->forget();
        frame = nullptr;
    }
}
