#pragma once

#include "AAX_CEffectGUI.h"
#include "CSRVAAXParamsIDsConverter.h"

#include <memory>

class CSRVAudioPlugInAAX;
class CSRVMainAAXView;
class CSRVMivoGUIEditor;

// The host's editor object of one instance (the description's kind-1 create procedure): the
// product editor (CSRVMivoGUIEditor, 454 x 375 pixels) in the host's window, over the AAX
// controller (Sorvin::CSRVAAXController) and the effect's message sink.
//
// The host's order: Create, Initialize (controller, the instance's effect, the view container),
// CreateViewContents (the controller, the editor attached to the effect's sink, the control set),
// CreateViewContainer (OpenEditorFrame: the frame CSRVMainAAXView opens in the container's window
// and every host-aware control learns its parameter identifier and the container), then
// TimerWakeup, ParameterUpdated and SetControlHighlightInfo while shown, DeleteViewContainer
// (detached from the effect, closed), and the last Release, which repeats the detachment when the
// editor is still attached or a frame still open.
//
// Host GUI thread only.
class CSRVMivoEditorAAX : public mivoaax::AAX_CEffectGUI
{
public:
    // The identifiers the editor's converter names: par1 to par24.
    static constexpr std::int32_t kConverterCapacity = 24;

    // The kind-1 create procedure: a new editor object holding the host's reference, or null.
    static mivoaax::IHostObject* Create() noexcept;

    CSRVMivoEditorAAX();

    // Without the instance's effect (Initialize not called, or with another effect object): no
    // controller and no control set, kErrorNullObject.
    mivoaax::Result CreateViewContents() override;
    // Detaches the editor from the effect's sink, closes the editor (its frame goes) and forgets
    // the frame and each control's link to the container. kSuccess.
    mivoaax::Result DeleteViewContainer() override;
    // The editor's size (the background bitmap's).
    mivoaax::Result GetViewSize(mivoaax::ViewSize* size) override;
    // The editor's idle: what other threads left in the sink, the marked values, the frame.
    mivoaax::Result TimerWakeup() override;
    // An identifier of the converter's ("par1" to "par24") marks its index for the next idle;
    // other identifiers ("MasterBypassID" among them) change nothing. kSuccess.
    mivoaax::Result ParameterUpdated(const char* id) override;
    // The control of the identifier's index, when it is a host-aware control, stores the
    // highlight; any other request is ignored. kSuccess.
    mivoaax::Result SetControlHighlightInfo(const char* id, bool highlighted, std::int32_t colour) override;

    // The product editor inside.
    CSRVMivoGUIEditor& GetEditor() const noexcept;
    // The frame while open, else null.
    CSRVMainAAXView* GetOpenFrame() const noexcept { return openFrame; }

protected:
    ~CSRVMivoEditorAAX() override;

    // Opens the product editor in the window in a CSRVMainAAXView and links the host-aware
    // controls to the container; nothing more when already open or when the frame cannot open.
    void OpenEditorFrame(void* nativeWindow) override;

private:
    class EditorPart;

    // The instance's effect, when the host's effect-parameters object is one of this library.
    CSRVAudioPlugInAAX* GetEffect() const;
    // Every registered control that is a host-aware control gets its identifier and container
    // (both null: unlinked), up to the first empty entry.
    void LinkControls(mivoaax::IViewContainer* container);

    std::unique_ptr<CSRVAAXParamsIDsConverter> converter;
    std::unique_ptr<EditorPart> editorPart;
    CSRVMainAAXView* openFrame = nullptr; // the editor's frame while open (held by the editor)
    bool attached = false;                // the effect's sink holds the editor part
};
