/*
 * Bridges the host's AAX editor calls to the product GUI editor. An inner editor subclass builds
 * its frame as the host view, and on each idle it first drains the effect's editor sink.
 * CreateViewContents makes the controller once and attaches the editor to the effect.
 * OpenEditorFrame opens the frame and links each host-aware control to the container and its
 * parameter identifier, and DeleteViewContainer undoes both. The attached flag and openFrame
 * record that state, so the destructor can repeat the teardown.
 */
#include "CSRVMivoEditorAAX.h"

#include "CSRVAAXController.h"
#include "CSRVAudioPlugInAAX.h"
#include "CSRVMainAAXView.h"
#include "CSRVMivoCtrlSet.h"
#include "CSRVMivoGUIEditor.h"
#include "CControl.h"
#include "CSRV_AAX_Control.h"
#include "IViewContainer.h"

using namespace mivoaax;

// The product editor as the AAX editor object holds it: its frame is the host's CSRVMainAAXView,
// its idle first takes what the effect's sink holds for it.
class CSRVMivoEditorAAX::EditorPart : public CSRVMivoGUIEditor
{
public:
    // The base starts with no controller; CreateViewContents supplies one through setController.
    explicit EditorPart(CSRVMivoEditorAAX& owner) : CSRVMivoGUIEditor(nullptr, nullptr), owner(owner) {}

    void setController(std::unique_ptr<Sorvin::ISRVSDKController> newController)
    {
        controller = std::move(newController);
    }

    void idle() override
    {
        // Pending sink messages are handed over before the base idle, so what other threads left
        // is handled in the same tick. Without the effect or its sink, only the base idle runs.
        if (CSRVAudioPlugInAAX* effect = owner.GetEffect(); effect != nullptr && effect->GetEditorSink() != nullptr)
        {
            effect->GetEditorSink()->DeliverPending();
        }
        CSRVMivoGUIEditor::idle();
    }

protected:
    mivokit::CFrame* makeFrame(const mivokit::CRect& size) override
    {
        // The view is given the effect parameters, this editor and the owner's view container.
        auto* view = new CSRVMainAAXView(owner.GetEffectParameters(), this, owner.GetViewContainer());
        // The frame starts at zero size; the editor gives it its own.
        view->setSize(size.getWidth(), size.getHeight());
        return view;
    }

private:
    CSRVMivoEditorAAX& owner;
};

IHostObject* CSRVMivoEditorAAX::Create() noexcept
{
    return createHostObject<CSRVMivoEditorAAX>();
}

// The converter is declared, and so built, before the editor part; the controller later takes it
// by reference.
CSRVMivoEditorAAX::CSRVMivoEditorAAX()
    : converter(std::make_unique<CSRVAAXParamsIDsConverter>(kConverterCapacity)),
      editorPart(std::make_unique<EditorPart>(*this))
{
}

CSRVMivoEditorAAX::~CSRVMivoEditorAAX()
{
    // Also without a frame: CreateViewContents alone attaches the editor to the effect's sink.
    if (openFrame != nullptr || attached)
    {
        DeleteViewContainer();
    }
    // The editor part deletes the controller, which reads the converter.
    editorPart.reset();
    converter.reset();
}

CSRVMivoGUIEditor& CSRVMivoEditorAAX::GetEditor() const noexcept
{
    return *editorPart;
}

CSRVAudioPlugInAAX* CSRVMivoEditorAAX::GetEffect() const
{
    return dynamic_cast<CSRVAudioPlugInAAX*>(GetEffectParameters());
}

Result CSRVMivoEditorAAX::CreateViewContents()
{
    CSRVAudioPlugInAAX* effect = GetEffect();
    if (effect == nullptr)
    {
        return kErrorNullObject;
    }
    // The controller is made only on the first call; later calls keep it and only reattach and
    // rebuild the control set.
    if (editorPart->getController() == nullptr)
    {
        editorPart->setController(std::make_unique<Sorvin::CSRVAAXController>(effect, editorPart.get(), *converter));
    }
    effect->SetEditor(editorPart.get());
    attached = true;
    editorPart->createControlSet(0);
    return kSuccess;
}

void CSRVMivoEditorAAX::OpenEditorFrame(void* nativeWindow)
{
    // A second open while a frame is open does nothing. A failed open leaves openFrame null and
    // the controls unlinked.
    if (openFrame != nullptr || !editorPart->open(nativeWindow))
    {
        return;
    }
    // The cast holds because makeFrame always builds a CSRVMainAAXView.
    openFrame = static_cast<CSRVMainAAXView*>(editorPart->getFrame());
    LinkControls(GetViewContainer());
    // Attached again for an editor opened after an earlier DeleteViewContainer.
    if (CSRVAudioPlugInAAX* effect = GetEffect())
    {
        effect->SetEditor(editorPart.get());
        attached = true;
    }
}

Result CSRVMivoEditorAAX::DeleteViewContainer()
{
    // The sink is cleared only if this editor attached itself, yet attached is reset in every
    // case.
    if (CSRVAudioPlugInAAX* effect = GetEffect(); effect != nullptr && attached)
    {
        effect->SetEditor(nullptr);
    }
    attached = false;
    if (editorPart->isOpen() || editorPart->getFrame() != nullptr)
    {
        editorPart->close();
    }
    // Unlinking gives every host-aware control a null container and a null identifier.
    LinkControls(nullptr);
    openFrame = nullptr;
    return kSuccess;
}

Result CSRVMivoEditorAAX::GetViewSize(ViewSize* size)
{
    if (size == nullptr)
    {
        return kErrorNullObject;
    }
    // For example, left 0 and right 454 give a width of 454.
    const ERect& rect = editorPart->getEditorRect();
    size->width = static_cast<float>(rect.right - rect.left);
    size->height = static_cast<float>(rect.bottom - rect.top);
    return kSuccess;
}

Result CSRVMivoEditorAAX::TimerWakeup()
{
    // Before OpenEditorFrame or after DeleteViewContainer the timer does nothing, and the sink is
    // not drained then.
    if (openFrame != nullptr)
    {
        editorPart->idle();
    }
    return kSuccess;
}

Result CSRVMivoEditorAAX::ParameterUpdated(const char* id)
{
    const std::int32_t index = converter->IDToIndex(id);
    // An unknown identifier gives -1, and a null or empty one gives 0; both are skipped, so
    // "MasterBypassID" marks nothing.
    if (index > 0)
    {
        editorPart->markValueChanged(index);
    }
    return kSuccess;
}

Result CSRVMivoEditorAAX::SetControlHighlightInfo(const char* id, bool highlighted, std::int32_t colour)
{
    const std::int32_t index = converter->IDToIndex(id);
    CSRVMivoCtrlSet* set = editorPart->getControlSet();
    // Only negative indices are rejected here, so a null or empty identifier (index 0) still
    // reaches find(0).
    if (index < 0 || set == nullptr)
    {
        return kSuccess;
    }
    if (auto* control = dynamic_cast<CSRV_AAX_Control*>(set->find(index)))
    {
        control->SetHighlight(highlighted, colour);
    }
    return kSuccess;
}

void CSRVMivoEditorAAX::LinkControls(IViewContainer* container)
{
    CSRVMivoCtrlSet* set = editorPart->getControlSet();
    if (set == nullptr)
    {
        return;
    }
    // Iteration restarts from the first entry, and next writes each control's index into tag.
    set->rewind();
    std::int32_t tag = 0;
    for (mivokit::CControl* control = set->next(&tag); control != nullptr; control = set->next(&tag))
    {
        if (auto* aaxControl = dynamic_cast<CSRV_AAX_Control*>(control))
        {
            aaxControl->SetViewContainer(container);
            // A tag outside the converter's table gets the empty text as its identifier.
            aaxControl->SetParameterID(container != nullptr ? converter->IndexToID(tag) : nullptr);
        }
    }
}
