/*
 * A plug-in editor for the product that owns one control set and a radar, and shares the bitmap
 * container among every live editor. The first editor creates the container and the last one
 * deletes it. open builds the frame and a fresh radar, places the set's main view, and hands the
 * text receiver and radar to the set. close undoes these steps in reverse order. Control changes
 * come through valueChanged: the preset menu and the about button and box are handled here, and
 * every other tag goes to the controller as a parameter. idle drives the set's refresh, and
 * plug-in texts feed the receiver that the set and the preset menu read.
 */
#include "CSRVMivoGUIEditor.h"

#include "BKVuRadar.h"
#include "CAboutView.h"
#include "CSRVMivoCtrlSet.h"
#include "CSRVMivoGUIContainer.h"
#include "CSRVMivoParamInfo.h"
#include "EditorCommandTags.h"
#include "EditorMessageKeys.h"
#include "ProductParameters.h"
#include "UITextTable.h"

#include "CBitmap.h"
#include "CControl.h"
#include "CFrame.h"
#include "COptionMenu.h"
#include "CSplashScreen.h"
#include "CViewContainer.h"

#include <string>
#include <utility>

namespace
{
// Shared by the product editors of this library, all on one GUI thread.
CSRVMivoGUIContainer* sharedContainer = nullptr;
// Counts editors constructed and not yet destroyed; when it drops to 0, the shared container is
// deleted.
int liveEditors = 0;

// The radar's scale: target, dB between rings, reference level.
constexpr float kRadarTarget = -6.0f;
// Passed to the radar's constructor together with the target and the reference level.
constexpr float kRadarDbPerRing = 6.0f;
constexpr float kRadarReferenceLevel = -9.0f;
// UI texts of the radar: its title and the three pass texts.
constexpr int kRadarTitleText = 9;
// The pass texts are 12, 13 and 14, handed to the radar in that order.
constexpr int kFirstPassText = 12;

// The about box.
constexpr char kVersionText[] = "Version 1.4.0";
// These are bitmaps that the container's loadAll loads.
constexpr std::int32_t kAboutFirstPicture = 606;
constexpr std::int32_t kAboutCentrePicture = 601;
constexpr std::int32_t kAboutCornerPicture = 607;

// The editor's own controls: what they report is for the editor, never a parameter value.
bool isCommandTag(std::int32_t tag)
{
    // valueChanged never forwards these tags to the controller as parameters.
    return tag == kPresetMenuTag || tag == kAboutButtonTag || tag == kAboutBoxTag;
}
} // namespace

#if MIVO_EDITOR_VST2
CSRVMivoGUIEditor::CSRVMivoGUIEditor(CSRVAudioPlugInVST2* effect) : CSRVGuiEditor(effect, kEditorValueCount)
{
    // Each constructor runs the same shared setup.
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
    // Later editors reuse the container and its loaded bitmaps.
    if (sharedContainer == nullptr)
    {
        sharedContainer = new CSRVMivoGUIContainer();
        sharedContainer->loadAll();
    }
    // The editor's size must be known before open builds the frame from it.
    updateBackground();
    ++liveEditors;
    // Sets the editor timer's period.
    getEditorTimer().setPeriod(kIdlePeriodMs);
}

CSRVMivoGUIEditor::~CSRVMivoGUIEditor()
{
    if (openFlag || frame != nullptr)
    {
        // Closing first takes the set's main view out of the frame, because the set must not
        // release views still in a frame.
        close();
    }
    // The sets go before the parameter info they point to.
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
        // A second call keeps set 0 and also ignores newConfiguration.
        return;
    }
    configuration = newConfiguration;
    // The parameter info is created first, because the set keeps a pointer to it.
    setParamInfo(std::make_unique<CSRVMivoParamInfo>(configuration));
    controlSets[0] = new CSRVMivoCtrlSet(this, getController(), sharedContainer, paramInfo.get());
    activeControlSet = controlSets[0];
}

void CSRVMivoGUIEditor::destroyControlSets()
{
    // The map and the active pointer are emptied before any set is deleted, so nothing reaches a
    // half-destroyed set.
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
    // With no container or background bitmap, the editor's rect stays empty.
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
        // An already open editor refuses a second open.
        return false;
    }
    frame = makeFrame(mivokit::CRect(editorRect.left, editorRect.top, editorRect.right, editorRect.bottom));
    frame->setBackground(backgroundBitmap);
    if (!frame->open(parentWindow))
    {
        // On failure, the frame is released and no radar is created.
        frame->forget();
        frame = nullptr;
        return false;
    }
    // A fresh radar is made for each open, on the frame's clock.
    radar = std::make_unique<BKVuRadar>(BKVuRadar::ParentRecord{parentWindow, frame}, frame->getTicks(), kRadarTarget,
                                        kRadarDbPerRing, kRadarReferenceLevel, kRadarX, kRadarY, kRadarWidth,
                                        kRadarHeight, 0);
    const UITextTable texts;
    radar->setTitle(texts.getText(kRadarTitleText));
    radar->setVisible(true);
    radar->setPassTexts(texts.getText(kFirstPassText), texts.getText(kFirstPassText + 1),
                        texts.getText(kFirstPassText + 2));
    if (CSRVMivoCtrlSet* set = getControlSet())
    {
        // The frame's reference is its own; the set keeps its reference through close.
        set->getMainView()->remember();
        // Over the radar: the lamps' last row lies on the radar's top row.
        frame->addView(set->getMainView());
        set->setTextReceiver(&textReceiver);
        // The radar is handed over before every value is marked changed, so values applied after
        // open can reach it.
        set->setRadar(radar.get());
    }
    for (std::int32_t index = 0; index < getValueCount(); ++index)
    {
        markValueChanged(index);
    }
    return CSRVGuiEditor::open(parentWindow);
}

mivokit::CFrame* CSRVMivoGUIEditor::makeFrame(const mivokit::CRect& size)
{
    return new mivokit::CFrame(size, this);
}

void CSRVMivoGUIEditor::close()
{
    if (splashScreen != nullptr)
    {
        // The about box goes first, while the frame still exists to end its modal session.
        closeAbout();
    }
    CSRVGuiEditor::close();
    if (CSRVMivoCtrlSet* set = getControlSet())
    {
        // The set forgets the radar before it is destroyed, so refresh and setValue no longer
        // touch it.
        set->takeRadar();
    }
    if (radar != nullptr)
    {
        radar->setVisible(false);
        radar.reset();
    }
    if (frame != nullptr)
    {
        // removeAll drops the frame's reference to the main view; the set's own reference keeps
        // the view alive for the next open.
        frame->removeAll();
        frame->close();
        frame->forget();
        frame = nullptr;
    }
}

void CSRVMivoGUIEditor::onOpened()
{
    send(std::string(editormessage::kGetFactoryPresets));
    // The menu is built from whatever the receiver holds at this point.
    buildPresetMenu();
}

void CSRVMivoGUIEditor::onPlugInText(const std::string& text)
{
    textReceiver.receive(text);
}

void CSRVMivoGUIEditor::controlBeginEdit(mivokit::CControl* control)
{
    const std::int32_t tag = control->getTag();
    // Only the product's parameter tags announce an edit start, carrying their tag number.
    if (tag >= kValueIndexBase && tag < kValueIndexBase + kProductParameterCount)
    {
        send(std::string(editormessage::kParameterChange) + std::to_string(tag));
    }
    CSRVGuiEditor::controlBeginEdit(control);
}

void CSRVMivoGUIEditor::valueChanged(mivokit::CControl* control)
{
    CSRVMivoCtrlSet* set = getControlSet();
    // The set sees each change first; when it reports the change as handled, nothing else runs.
    if (set != nullptr && set->handleValueChanged(control))
    {
        return;
    }
    const std::int32_t tag = control->getTag();
    const float value = control->getValueNormalized();
    if (tag == kPresetMenuTag)
    {
        const auto* menu = dynamic_cast<mivokit::COptionMenu*>(control);
        const mivokit::CMenuItem* entry = menu != nullptr ? menu->getCurrent() : nullptr;
        if (entry == nullptr || entry->isSeparator())
        {
            return;
        }
        const std::int32_t index = menu->getCurrentIndex(false);
        const auto& factoryNames = textReceiver.getFactoryPresetNames();
        // Factory entries come first, so an index below their count is the preset number itself.
        // For example, with 3 factory names, index 4 lies after the separator and is looked up by
        // title among the user presets.
        std::int32_t number = index;
        if (index >= static_cast<std::int32_t>(factoryNames.size()))
        {
            const auto& userPresets = textReceiver.getUserPresets();
            const auto found = userPresets.find(entry->getTitle());
            if (found == userPresets.end())
            {
                return;
            }
            number = found->second;
        }
        // The name is stored first; then the selection and the load request are sent.
        selectedPresetName = entry->getTitle();
        textReceiver.setSelectedPresetNumber(number);
        send(std::string(editormessage::kSetSelectedPreset) + std::to_string(number));
        send(std::string(editormessage::kGeneralMessage) + std::string(editormessage::kPresetLoad) +
             selectedPresetName);
    }
    else if (tag == kAboutButtonTag)
    {
        // Only the press (exactly 1) opens the box.
        if (value == 1.0f)
        {
            openAbout();
            send(std::string(editormessage::kGeneralMessage) + std::string(editormessage::kAboutShown));
        }
    }
    else if (tag == kAboutBoxTag)
    {
        // The box reports 0 when it closes.
        if (value == 0.0f && frame != nullptr)
        {
            closeAbout();
        }
    }
    else if (getController() != nullptr && !isCommandTag(tag))
    {
        // Every other tag goes to the controller with the control's normalised value.
        getController()->setParameter(tag, static_cast<double>(value));
    }
}

void CSRVMivoGUIEditor::buildPresetMenu()
{
    CSRVMivoCtrlSet* set = getControlSet();
    auto* menu = set != nullptr ? dynamic_cast<mivokit::COptionMenu*>(set->find(kPresetMenuTag)) : nullptr;
    if (menu == nullptr)
    {
        return;
    }
    // The requests are sent first, and the entries come from what the receiver already holds.
    send(std::string(editormessage::kGetUserPresets));
    send(std::string(editormessage::kGetSelectedPreset));

    const auto& factoryNames = textReceiver.getFactoryPresetNames();
    const auto& userPresets = textReceiver.getUserPresets();
    // A selected number that names no entry keeps the entry shown before.
    const std::int32_t previous = menu->getCurrentIndex(true);
    menu->removeAllEntry();
    for (const std::string& name : factoryNames)
    {
        menu->addEntry(name);
    }
    if (!userPresets.empty())
    {
        menu->addSeparator();
        for (const auto& [name, number] : userPresets)
        {
            menu->addEntry(name);
        }
    }

    const std::int32_t selected = textReceiver.getSelectedPresetNumber();
    // A factory number is also its menu position, since factory entries come first.
    if (selected >= 0 && selected < static_cast<std::int32_t>(factoryNames.size()))
    {
        menu->setCurrent(selected, false);
        selectedPresetName = factoryNames[static_cast<std::size_t>(selected)];
    }
    else
    {
        if (previous >= 0)
        {
            menu->setCurrent(previous, true);
        }
        // The first user preset with the selected number is matched by title.
        for (const auto& [name, number] : userPresets)
        {
            if (number != selected)
            {
                continue;
            }
            // The last entry of that title: a user preset may share a factory preset's name.
            for (std::int32_t position = menu->getNbEntries() - 1; position >= 0; --position)
            {
                if (const mivokit::CMenuItem* entry = menu->getEntry(position);
                    !entry->isSeparator() && entry->getTitle() == name)
                {
                    menu->setCurrent(position, true);
                    selectedPresetName = name;
                    break;
                }
            }
            // Only the first user preset carrying the number is tried.
            break;
        }
    }
    menu->invalid();
}

void CSRVMivoGUIEditor::openAbout()
{
    if (frame == nullptr || splashScreen != nullptr)
    {
        return;
    }
    // The radar draws over everything else in the frame: it hides while the box is shown. Hidden
    // only by the rate overlay, it counts as visible: the overlay decides again when the box closes,
    // since the rate may change while the box is shown.
    CSRVMivoCtrlSet* set = getControlSet();
    const bool overlaid = set != nullptr && set->isRateUnsupported();
    // This value is kept for closeAbout, which shows the radar again only if it was visible.
    radarWasVisible = radar != nullptr && (radar->isVisible() || overlaid);
    if (set != nullptr)
    {
        set->setRadarCovered(true);
    }
    if (radar != nullptr)
    {
        radar->setVisible(false);
    }
    CSRVMivoGUIContainer* container = getSharedContainer();
    const auto picture = [container](std::int32_t id) {
        return container != nullptr ? container->findBitmap(id) : nullptr;
    };
    // The about box covers the whole frame.
    const mivokit::CRect whole(0, 0, frame->getViewSize().getWidth(), frame->getViewSize().getHeight());
    aboutView = new CAboutView(whole, this, kVersionText, picture(kAboutFirstPicture), picture(kAboutCentrePicture));
    aboutView->setTag(kAboutBoxTag);
    aboutView->setCornerPicture(picture(kAboutCornerPicture));
    splashScreen = new mivokit::CSplashScreen(whole, this, kAboutBoxTag, aboutView);
    // The session id is kept so closeAbout can end this session.
    modalViewId = frame->beginModalViewSession(aboutView);
    // As if the splash screen had been clicked: it shows the view the frame already holds.
    splashScreen->openSplash();
    frame->invalid();
}

void CSRVMivoGUIEditor::closeAbout()
{
    if (frame != nullptr && modalViewId != 0)
    {
        frame->endModalViewSession(modalViewId);
    }
    // Cleared even without a frame, so a later open starts with no session.
    modalViewId = 0;
    aboutView = nullptr;
    if (splashScreen != nullptr)
    {
        // The splash screen may be the caller (its close tells this editor): it keeps itself alive
        // until its call returns.
        std::exchange(splashScreen, nullptr)->forget();
    }
    CSRVMivoCtrlSet* set = getControlSet();
    bool overlaid = false;
    if (set != nullptr)
    {
        // The cover is lifted first, so that a later removal of the overlay can show the radar
        // again.
        set->setRadarCovered(false);
        overlaid = set->isRateUnsupported();
    }
    // For example, if the overlay is still up, the radar stays hidden until the overlay is
    // removed.
    if (radar != nullptr && radarWasVisible && !overlaid)
    {
        radar->setVisible(true);
    }
    if (frame != nullptr)
    {
        frame->invalid();
    }
}

void CSRVMivoGUIEditor::send(const std::string& text)
{
    if (getController() != nullptr)
    {
        // Without a controller, messages are dropped.
        getController()->sendTextMessage(text);
    }
}

void CSRVMivoGUIEditor::idle()
{
    // The base idle runs first, then the set's refresh, which throttles itself to every 50 ms.
    CSRVGuiEditor::idle();
    if (CSRVMivoCtrlSet* set = getControlSet())
    {
        set->refresh();
    }
}

void CSRVMivoGUIEditor::setParameter(std::int32_t index, float value)
{
    CSRVMivoCtrlSet* set = getControlSet();
    // Values arriving while the editor is closed go nowhere; open marks every value changed
    // instead.
    if (frame == nullptr || set == nullptr)
    {
        return;
    }
    if (mivokit::CControl* control = set->find(index))
    {
        // The control takes the value first; setValue then drives the views derived from it.
        control->setValueNormalized(value);
        control->invalid();
    }
    set->setValue(index, value);
}

CSRVMivoCtrlSet* CSRVMivoGUIEditor::getControlSet() const noexcept
{
    // The active set is the one that createControlSet made as a CSRVMivoCtrlSet.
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
