// A preset chosen in the plug-in's editor survives MivoHost's close and start, each of the ten by
// name: MivoHost's own start-up and close (PluginHost, HostWindowSession, the settings file) around
// the Mv6n effect made from the library's sources, so that the open editor's preset label can be
// read. The editor opens offscreen; the preset is chosen by clicks, as a user chooses it.

#include "HostHome.h"
#include "HostWindowSession.h"
#include "PluginHost.h"

#include "COptionMenu.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include "BKTextLabel.h"
#include "CSRVMivoCtrlSet.h"
#include "CSRVMivoGUIEditor.h"
#include "CSRVMivoVST2.h"
#include "EditorCommandTags.h"
#include "MivoHostProtocol.h"
#include "NamedCase.h"
#include "PluginBitmaps.h"
#include "ProductParameters.h"
#include "ProductStatusValues.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

// The effect the fake library's entry point made last.
CSRVMivoVST2* madeEffect = nullptr;

// The library's entry point over the sources: as the library, it hands the effect out only to a
// host that answers the host-identity question with 1.
AEffect* makeMv6n(audioMasterCallback audioMaster)
{
    auto effect = std::make_unique<CSRVMivoVST2>(audioMaster);
    if (effect->canHostDo(HostIdentityCapability) != 1) {
        return nullptr;
    }
    madeEffect = effect.release();
    return madeEffect->getAeffect();
}

// The loader calls of a library whose only entry point is makeMv6n.
PluginLibraryCalls sourcesLibrary()
{
    static int handle = 0;
    PluginLibraryCalls calls;
    calls.open = [](const std::string&) -> void* { return &handle; };
    calls.symbol = [](void*, const char* name) -> void* {
        return std::string(name) == "VSTPluginMain" ? reinterpret_cast<void*>(&makeMv6n) : nullptr;
    };
    calls.close = [](void*) {};
    return calls;
}

// One run of MivoHost from start-up to close: the effect opened with the stored state, its editor
// in an offscreen window whose clock the test moves, idled as the main window idles it.
class MivoHostRun
{
public:
    explicit MivoHostRun(const std::string& lockFolder)
    {
        PluginHostOptions options;
        options.libraryCalls = sourcesLibrary();
        options.lockFolder = lockFolder;
        host = std::make_unique<PluginHost>(nullptr, options);
        started = host->start() == 0;
        if (!started) {
            return;
        }
        effect = madeEffect;
        windows = std::make_unique<HostWindowSession>(*host, nullptr);
        editorOpen = windows->openEditor(window.getHandle());
        idle();
    }
    // MivoHost's close: the state taken, the editor and the effect closed, the settings saved.
    ~MivoHostRun()
    {
        windows.reset();
        host->shutdown();
    }

    // The main window's idle step, 50 ms after the last: the editor refreshes once.
    void idle()
    {
        window.setTicks(window.getTicks() + 50);
        windows->tick();
    }

    CSRVMivoCtrlSet& controls() const
    {
        return *static_cast<CSRVMivoGUIEditor&>(*effect->GetOwnEditor()).getControlSet();
    }
    mivokit::COptionMenu& presetMenu() const
    {
        return *dynamic_cast<mivokit::COptionMenu*>(controls().find(kPresetMenuTag));
    }
    std::string presetLabel() const { return controls().getPresetLabel()->getText(); }
    float value(int index) const { return effect->getAeffect()->getParameter(effect->getAeffect(), index); }

    // A click on the preset menu, one on its entry, then an idle.
    void choosePreset(std::int32_t entry)
    {
        mivokit::OffscreenPlatformFrame& frame = *window.getPlatformFrame();
        const mivokit::CControl& menu = presetMenu();
        frame.click(menu.localToFrame(menu.getViewSize().getCenter()));
        ASSERT_TRUE(frame.isPopupOpen());
        frame.popupClick(presetMenu().getPopupEntryRect(entry).getCenter());
        ASSERT_FALSE(frame.isPopupOpen());
        idle();
    }

    bool started = false;
    bool editorOpen = false;
    CSRVMivoVST2* effect = nullptr;

private:
    // The editor takes its size from its background bitmap when it is made: the bitmaps are
    // registered before the effect, as the library registers them while it loads.
    struct BitmapRegistration {
        BitmapRegistration() { mivoresources::registerPluginBitmaps(); }
    } bitmaps;
    mivokit::OffscreenWindow window; // outlives the editor's frame
    std::unique_ptr<PluginHost> host;
    std::unique_ptr<HostWindowSession> windows;
};

// A factory preset by its number: its menu entry, what the preset label shows (the two EBU presets
// by their short forms), its plain Target and TP Limiter Threshold and its Loudness Unit.
struct PresetCase : mivotest::NamedCase {
    std::int32_t number = 0;
    std::string menuTitle;
    std::string label;
    float targetLufs = 0.0f;
    float thresholdDbtp = 0.0f;
    float loudnessUnit = 0.0f; // 0 LUFS, 1 LKFS
};

class PresetRestart : public HostHome, public testing::WithParamInterface<PresetCase>
{
};

TEST_P(PresetRestart, ComesBackByNameWithItsValues)
{
    const PresetCase& preset = GetParam();
    const std::string lockFolder = home / "run";
    {
        MivoHostRun first(lockFolder);
        ASSERT_TRUE(first.started);
        ASSERT_TRUE(first.editorOpen);
        ASSERT_EQ(first.presetMenu().getEntry(preset.number)->getTitle(), preset.menuTitle);
        first.choosePreset(preset.number);
        ASSERT_EQ(first.presetLabel(), preset.label);
        ASSERT_EQ(first.value(statusIndex(StatusPresetModified)), 0.0f);
    }

    MivoHostRun second(lockFolder);
    ASSERT_TRUE(second.started);
    ASSERT_TRUE(second.editorOpen);
    for (int step = 0; step < 4; ++step) {
        second.idle();
    }
    EXPECT_EQ(second.presetLabel(), preset.label) << "the preset field after the restart";
    EXPECT_EQ(second.presetMenu().getCurrentIndex(), preset.number) << "the menu's tick";
    EXPECT_EQ(second.value(statusIndex(StatusPresetNumber)), static_cast<float>(preset.number));
    EXPECT_EQ(second.value(statusIndex(StatusPresetModified)), 0.0f);
    // Target runs from -32 to -12 LUFS, the threshold from -12 to 0 dBTP (normalised 0 to 1).
    EXPECT_FLOAT_EQ(second.value(parameterId(ParamTarget)), (preset.targetLufs + 32.0f) / 20.0f);
    EXPECT_FLOAT_EQ(second.value(parameterId(ParamTruePeakThreshold)), (preset.thresholdDbtp + 12.0f) / 12.0f);
    EXPECT_EQ(second.value(parameterId(ParamLoudnessUnit)), preset.loudnessUnit);
}

INSTANTIATE_TEST_SUITE_P(
    FactoryPresets, PresetRestart,
    testing::Values(PresetCase{{"Default"}, 0, "Default", "Default", -24.0f, -2.0f, 1.0f},
                    PresetCase{{"AtscA85"}, 1, "ATSC A/85", "ATSC A/85", -24.0f, -2.0f, 1.0f},
                    PresetCase{{"AribTrB32"}, 2, "ARIB TR-B32", "ARIB TR-B32", -24.0f, -2.0f, 1.0f},
                    PresetCase{{"EbuR128Normal"}, 3, "EBU R128 Normal", "EBU R128 Nrml", -23.0f, -1.0f, 0.0f},
                    PresetCase{{"EbuR128ShortForm"}, 4, "EBU R128 Short Form Cnt", "EBU R128 Shrt", -23.0f, -1.0f, 0.0f},
                    PresetCase{{"Op59"}, 5, "OP-59", "OP-59", -24.0f, -2.0f, 1.0f},
                    PresetCase{{"CdMaster"}, 6, "CD Master", "CD Master", -15.0f, 0.0f, 1.0f},
                    PresetCase{{"Film"}, 7, "Film", "Film", -24.0f, 0.0f, 1.0f},
                    PresetCase{{"Mobile"}, 8, "Mobile", "Mobile", -16.0f, 0.0f, 1.0f},
                    PresetCase{{"ITunes"}, 9, "iTunes", "iTunes", -16.0f, -1.0f, 1.0f}),
    mivotest::CaseName());

} // namespace
