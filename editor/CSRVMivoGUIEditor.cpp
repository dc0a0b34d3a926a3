#include "CSRVMivoGUIEditor.h"

#include "CSRVMivoCtrlSet.h"
#include "CSRVMivoGUIContainer.h"
#include "CSRVMivoParamInfo.h"

#include "CBitmap.h"
#include "CControl.h"
#include "CFrame.h"
#include "CViewContainer.h"

namespace
{
// Shared by the product editors of this library, all on one GUI thread.
CSRVMivoGUIContainer* sharedContainer = nullptr;
int liveEditors = 0;
} // namespace

#if MIVO_EDITOR_VST2
CSRVMivoGUIEditor::CSRVMivoGUIEditor(CSRVAudioPlugInVST2* effect) : CSRVGuiEditor(effect, kEditorValueCount)
{
    init();
}
#endif

CSRVMivoGUIEditor::CSRVMivoGUIEditor(CSRVGuiEditorEffect* effect, std::unique_ptr<Sorvin::ISRVSDKController> controller)
    : CSRVGuiEditor(effect, kEditorValueCount, std::move(controller))
{
    init();
}

void CSRVMivoGUIEditor::init()
{
    if (sharedContainer == nullptr)
    {
        sharedContainer = new CSRVMivoGUIContainer();
        sharedContainer->loadAll();
    }
    updateBackground();
    ++liveEditors;
    getEditorTimer().setPeriod(kIdlePeriodMs);
}

CSRVMivoGUIEditor::~CSRVMivoGUIEditor()
{
    if (openFlag || frame != nullptr)
    {
        close();
    }
    destroyControlSets();
    setParamInfo(nullptr);
    backgroundBitmap = nullptr;
    if (--liveEditors == 0)
    {
        delete sharedContainer;
        sharedContainer = nullptr;
    }
}

void CSRVMivoGUIEditor::createControlSet(std::int32_t newConfiguration)
{
    // A second set would need a parameter info of its own: the one the first set reads stays.
    if (controlSets.contains(0))
    {
        return;
    }
    configuration = newConfiguration;
    setParamInfo(std::make_unique<CSRVMivoParamInfo>(configuration));
    controlSets[0] = new CSRVMivoCtrlSet(this, getController(), sharedContainer, paramInfo.get());
    activeControlSet = controlSets[0];
}

void CSRVMivoGUIEditor::destroyControlSets()
{
    const auto sets = std::move(controlSets);
    controlSets.clear();
    activeControlSet = nullptr;
    for (const auto& [key, set] : sets)
    {
        // Every set in the map is a product set; the registry base has no virtual destructor.
        delete static_cast<CSRVMivoCtrlBaseSet*>(set);
    }
}

void CSRVMivoGUIEditor::updateBackground()
{
    backgroundBitmap = sharedContainer != nullptr ? sharedContainer->findBitmap(kBackgroundBitmapId) : nullptr;
    if (backgroundBitmap == nullptr)
    {
        editorRect = ERect{};
        return;
    }
    // Bitmap sizes are whole pixels far inside 16 bits.
    editorRect = ERect{0, 0, static_cast<VstInt16>(backgroundBitmap->getHeight()),
                       static_cast<VstInt16>(backgroundBitmap->getWidth())};
}

bool CSRVMivoGUIEditor::open(void* parentWindow)
{
    if (frame != nullptr)
    {
        return false;
    }
    frame = new mivokit::CFrame(mivokit::CRect(editorRect.left, editorRect.top, editorRect.right, editorRect.bottom),
                                this);
    frame->setBackground(backgroundBitmap);
    if (!frame->open(parentWindow))
    {
        frame->forget();
        frame = nullptr;
        return false;
    }
    if (CSRVMivoCtrlSet* set = getControlSet())
    {
        // The frame's reference is its own; the set keeps its reference through close.
        set->getMainView()->remember();
        frame->addView(set->getMainView());
    }
    for (std::int32_t index = 0; index < getValueCount(); ++index)
    {
        markValueChanged(index);
    }
    return CSRVGuiEditor::open(parentWindow);
}

void CSRVMivoGUIEditor::close()
{
    CSRVGuiEditor::close();
    if (frame != nullptr)
    {
        frame->removeAll();
        frame->close();
        frame->forget();
        frame = nullptr;
    }
}

void CSRVMivoGUIEditor::idle()
{
    CSRVGuiEditor::idle();
    if (CSRVMivoCtrlSet* set = getControlSet())
    {
        set->refresh();
    }
}

void CSRVMivoGUIEditor::setParameter(std::int32_t index, float value)
{
    CSRVMivoCtrlSet* set = getControlSet();
    if (frame == nullptr || set == nullptr)
    {
        return;
    }
    if (mivokit::CControl* control = set->find(index))
    {
        control->setValueNormalized(value);
        control->invalid();
    }
    set->setValue(index, value);
}

CSRVMivoCtrlSet* CSRVMivoGUIEditor::getControlSet() const noexcept
{
    return static_cast<CSRVMivoCtrlSet*>(activeControlSet);
}

CSRVMivoGUIContainer* CSRVMivoGUIEditor::getSharedContainer() noexcept
{
    return sharedContainer;
}

int CSRVMivoGUIEditor::getLiveEditorCount() noexcept
{
    return liveEditors;
}
