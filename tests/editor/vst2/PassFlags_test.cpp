// The plug-in's pass texts reach the editor on the thread that runs the pass: the Mv6n effect runs
// a whole job, driven through MivoHost's command channel, on a processing thread while the GUI
// thread keeps idling its editor, which only sees the texts as flags it takes on the GUI thread.
#include "ControllerTestSupport.h"

#include "CSRVMivoVST2.h"
#include "ProductStatusValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using controllertest::NoisePass;
using controllertest::ReceivingEditor;
using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

// The Mv6n effect with an editor that hands its texts to the receiver, and records on the GUI
// thread what its idle reads.
class PassEditor : public ReceivingEditor {
public:
    using ReceivingEditor::ReceivingEditor;
    void setParameter(std::int32_t index, float value) override { shown.emplace_back(index, value); }
    std::vector<std::pair<std::int32_t, float>> shown;
};

class PassEffect : public CSRVMivoVST2 {
public:
    explicit PassEffect(audioMasterCallback audioMaster) : CSRVMivoVST2(audioMaster)
    {
        SetOwnEditor(std::make_unique<PassEditor>(this));
        GetMivoDSP().SetChannels(2, 2);
    }
    PassEditor& Editor() { return static_cast<PassEditor&>(*GetOwnEditor()); }
};

TEST(PassFlags, TheGuiThreadTakesAnalysisDoneAndThenCorrectionDone)
{
    Vst2TestHost host;
    auto* mivo = new PassEffect(Vst2TestHost::callback());
    Vst2Effect effect(mivo->getAeffect());
    PassEditor& editor = mivo->Editor();
    editor.idle();
    editor.shown.clear();

    std::atomic<bool> passDone{false};
    std::thread processing([&] {
        NoisePass(30).runThroughCommandChannel(mivo->getAeffect());
        passDone = true;
    });

    // Idle numbers at which each flag was taken; the loop runs one idle past the pass's end.
    std::vector<int> analysisTaken;
    std::vector<int> correctionTaken;
    int idle = 0;
    for (bool last = false; !last; ++idle) {
        last = passDone.load();
        editor.idle();
        if (editor.receiver.takeAnalysisDone())
            analysisTaken.push_back(idle);
        if (editor.receiver.takeCorrectionDone())
            correctionTaken.push_back(idle);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    processing.join();

    ASSERT_EQ(analysisTaken.size(), 1u);
    ASSERT_EQ(correctionTaken.size(), 1u);
    EXPECT_LE(analysisTaken[0], correctionTaken[0]);
    EXPECT_FALSE(editor.receiver.takePresetChanged());

    // The status marks of the pass reached the editor's idle too: its last reading of the
    // finished-pass value is 1.
    int finishedShown = -1;
    for (const auto& [index, value] : editor.shown)
        if (index == statusIndex(StatusPassFinished))
            finishedShown = static_cast<int>(value);
    EXPECT_EQ(finishedShown, 1);
}

// A change of the chosen preset's values from automation (another thread than the GUI's) comes
// as "DPN": a flag as well, not a change of a view.
TEST(PassFlags, APresetChangeFromAnotherThreadIsAFlag)
{
    Vst2TestHost host;
    auto* mivo = new PassEffect(Vst2TestHost::callback());
    Vst2Effect effect(mivo->getAeffect());
    PassEditor& editor = mivo->Editor();

    std::thread automation([&] { effect.get()->setParameter(effect.get(), ParamTarget, 0.1f); });
    automation.join();
    EXPECT_TRUE(editor.receiver.takePresetChanged());
    EXPECT_FALSE(editor.receiver.takePresetChanged());
    EXPECT_FALSE(editor.receiver.takeAnalysisDone());
}

} // namespace
