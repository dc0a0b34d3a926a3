#include "CSRVGuiEditor.h"

#include "CBitmap.h"
#include "CControl.h"
#include "CFrame.h"
#include "CSRVMivoParamInfo.h"
#include "IClipboard.h"
#include "ParamDescriptor.h"
#include "StateDocumentXml.h"

#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#if MIVO_EDITOR_VST2
#include "AudioEffectX.h"
#include "CSRVAudioPlugInVST2.h"
#include "CSRVVST2Controller.h"
#endif

namespace
{
// The text that asks the plug-in for its state document with the Action "Clipboard".
constexpr char kStateForClipboardMessage[] = "GtPlginState2GUIClipboard";

// x truncated towards zero and held inside Int's range (a NaN gives 0): rectangle edges are
// 16 bits, the host's window size 32.
template <class Int>
Int truncateInto(double x) noexcept
{
    if (std::isnan(x))
    {
        return 0;
    }
    return static_cast<Int>(std::clamp(std::trunc(x), double(std::numeric_limits<Int>::min()),
                                       double(std::numeric_limits<Int>::max())));
}
} // namespace

#if MIVO_EDITOR_VST2
CSRVGuiEditor::CSRVGuiEditor(CSRVAudioPlugInVST2* effect, std::int32_t valueCount)
    : CSRVGuiEditor(effect, valueCount, nullptr)
{
    controller = std::make_unique<Sorvin::CSRVVST2Controller>(effect, this);
}
#endif

CSRVGuiEditor::CSRVGuiEditor(CSRVGuiEditorEffect* effect, std::int32_t valueCount,
                             std::unique_ptr<Sorvin::ISRVSDKController> controller)
    : CSRVGuiEditorBase(effect),
      valueCount(std::max<std::int32_t>(valueCount, 0)),
      controller(std::move(controller)),
      hostEffect(effect)
{
    // The kit's knobs follow the mouse in straight lines.
    setKnobMode(kLinearMode);
    changedFlags = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(this->valueCount));
    anyValueChanged.store(true);
}

CSRVGuiEditor::~CSRVGuiEditor()
{
    editorTimer.stop();
}

bool CSRVGuiEditor::getRect(ERect** rect)
{
    *rect = &editorRect;
    return true;
}

bool CSRVGuiEditor::open(void* parentWindow)
{
    openFlag = true;
    systemWindow = parentWindow;
    editorTimer.start();
    onOpened();
    return true;
}

void CSRVGuiEditor::close()
{
    editorTimer.stop();
    openFlag = false;
}

void CSRVGuiEditor::idle()
{
    // The editor's timer fires inside the frame's pump below; its tick then finds the editor idling
    // and does nothing (editorTimerProc): one idle call reads the values and refreshes once.
    idling = true;
    struct IdlingFlag {
        bool& flag;
        ~IdlingFlag() { flag = false; }
    } idlingFlag{idling};
    if (controller != nullptr && anyValueChanged.exchange(false, std::memory_order_acq_rel))
    {
        for (std::int32_t index = 0; index < valueCount; ++index)
        {
            if (changedFlags[static_cast<std::size_t>(index)].exchange(false, std::memory_order_acq_rel))
            {
                setParameter(index, static_cast<float>(controller->getParameter(index)));
            }
        }
    }
    doIdleStuff();
}

void CSRVGuiEditor::setParameter(std::int32_t, float) {}

void CSRVGuiEditor::onPlugInText(const std::string&) {}

void CSRVGuiEditor::onPlugInNotify(int, int) {}

void CSRVGuiEditor::onStateDocument(const PluginStateDocument& document)
{
    const auto info = document.get_child_optional(StateDocumentPath::kPluginInfo);
    if (!info)
    {
        return;
    }
    // A document without an Action was not asked for by the copy control either.
    const auto action = info->get_optional<std::string>(StateDocumentKey::kAction);
    if (!action || *action != StateDocumentAction::kClipboard || clipboard == nullptr)
    {
        return;
    }
    std::ostringstream text;
    boost::property_tree::write_xml(text, document,
                                    boost::property_tree::xml_writer_make_settings<std::string>(' ', 2, "utf-8"));
    clipboard->setText(text.str());
}

void CSRVGuiEditor::markValueChanged(int index)
{
    if (index < 0 || index >= valueCount)
    {
        return;
    }
    changedFlags[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
    anyValueChanged.store(true, std::memory_order_release);
}

void CSRVGuiEditor::onOpened() {}

double CSRVGuiEditor::normalisedToPlain(std::int32_t index, double value)
{
    const ParamDescriptor* descriptor = paramInfo ? paramInfo->GetDescriptor(index) : nullptr;
    return descriptor != nullptr ? descriptor->NormalisedToPlain(value) : value;
}

double CSRVGuiEditor::plainToNormalised(std::int32_t index, double value)
{
    const ParamDescriptor* descriptor = paramInfo ? paramInfo->GetDescriptor(index) : nullptr;
    return descriptor != nullptr ? descriptor->PlainToNormalised(value) : value;
}

double CSRVGuiEditor::getZoom()
{
    return frame != nullptr ? frame->getZoom() : 0.0;
}

void CSRVGuiEditor::setMaxZoom(float zoom)
{
    maxZoom = zoom;
    if (frame != nullptr && frame->getZoom() > zoom)
    {
        setZoom(zoom);
    }
}

void CSRVGuiEditor::setZoom(float zoom)
{
    if (zoom > maxZoom || frame == nullptr || backgroundBitmap == nullptr)
    {
        return;
    }
    const double previous = frame->getZoom();
    if (!frame->setZoom(zoom))
    {
        return;
    }
    mivokit::CRect size(0, 0, backgroundBitmap->getWidth() * zoom, backgroundBitmap->getHeight() * zoom);
    if (!resizeEditor(size.normalise()))
    {
        frame->setZoom(previous);
    }
}

bool CSRVGuiEditor::resizeEditor(const mivokit::CRect& rect)
{
    if (frame == nullptr)
    {
        return false;
    }
    frame->setSize(rect.getWidth(), rect.getHeight());
    frame->invalid();
    editorRect.top = truncateInto<VstInt16>(rect.top);
    editorRect.left = truncateInto<VstInt16>(rect.left);
    editorRect.bottom = truncateInto<VstInt16>(rect.bottom);
    editorRect.right = truncateInto<VstInt16>(rect.right);
#if MIVO_EDITOR_VST2
    // The host's answer does not matter: the frame has its size already.
    if (controller != nullptr && hostEffect != nullptr)
    {
        hostEffect->sizeWindow(truncateInto<VstInt32>(rect.getWidth()), truncateInto<VstInt32>(rect.getHeight()));
    }
#endif
    return true;
}

mivokit::ITimerService* CSRVGuiEditor::getTimerService()
{
    return frame != nullptr ? frame->getTimerService() : nullptr;
}

void CSRVGuiEditor::valueChanged(mivokit::CControl* control)
{
    const std::int32_t tag = control->getTag();
    const float value = control->getValueNormalized();
    if (controller == nullptr)
    {
        return;
    }
    if (tag == kCopyStateTag)
    {
        controller->sendTextMessage(kStateForClipboardMessage);
    }
    else if (tag == kPasteStateTag)
    {
        pasteStateDocument();
    }
    else if (isParameterTag(tag))
    {
        controller->setParameter(tag, static_cast<double>(value));
    }
}

void CSRVGuiEditor::controlBeginEdit(mivokit::CControl* control)
{
    if (controller != nullptr)
    {
        controller->beginEdit(control->getTag());
    }
}

void CSRVGuiEditor::controlEndEdit(mivokit::CControl* control)
{
    if (controller != nullptr)
    {
        controller->endEdit(control->getTag());
    }
}

void CSRVGuiEditor::setParamInfo(std::unique_ptr<CSRVMivoParamInfo> info)
{
    paramInfo = std::move(info);
}

bool CSRVGuiEditor::isParameterTag(std::int32_t tag)
{
    const long long first = controller->getFirstParameterIndex();
    return tag >= first && tag < first + controller->getParameterCount();
}

void CSRVGuiEditor::pasteStateDocument()
{
    if (clipboard == nullptr)
    {
        return;
    }
    const std::optional<std::string> text = clipboard->getText();
    if (!text)
    {
        return;
    }
    // The text ends at its first NUL, as clipboard text does; an empty one holds nothing to paste.
    const std::string xmlText(text->c_str());
    if (xmlText.empty())
    {
        return;
    }
    try
    {
        // Without trimming, the indentation the copy wrote would come back as the text of every
        // element that holds others, and the pasted tree would differ from the copied one.
        // A text too long or nested too deeply for a state document is refused unread.
        PluginStateDocument document = readStateDocumentXml(xmlText, boost::property_tree::xml_parser::trim_whitespace);
        controller->exchangeStateDocument(document);
    }
    catch (...)
    {
        // A text that is not a state document, or one the plug-in refuses, is not pasted; nothing
        // may leave a control callback into the kit and the host.
    }
}
