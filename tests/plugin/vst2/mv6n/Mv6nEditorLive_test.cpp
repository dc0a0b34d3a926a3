// The Mv6n effect's editor while it is open, driven only as a host and a user drive it: the host's
// opcodes (effEditOpen, effEditIdle, the command channel) and clicks into the frame. The effect is
// made in the test from the library's sources, so that what the editor shows (the radar's
// readouts and histories, the preset label, the about box) can be read besides the pixels.
#include "Ebur128Reference.h"
#include "MivoHostJob.h"

#include "BKMivoDSP.h"
#include "BKTextLabel.h"
#include "BKVuRadar.h"
#include "CAboutView.h"
#include "CSRVMivoCtrlSet.h"
#include "CSRVMivoGUIEditor.h"
#include "CSRVMivoPlugInDSP.h"
#include "CSRVMivoVST2.h"
#include "EditorCommandTags.h"
#include "ISRVSDKController.h"
#include "PluginBitmaps.h"
#include "ProductParameters.h"
#include "ProductStatusValues.h"

#include "COptionMenu.h"
#include "CFrame.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using mivotest::JobResult;
using mivotest::MivoHostJob;
using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

constexpr int kRateHz = 48000;
// Every value the effect answers: the parameters, then the status values.
constexpr int kValueCount = kStatusValueEnd;

// A readout's text as the radar writes it: one decimal.
std::string oneDecimal(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%2.1f", static_cast<double>(value));
    return text;
}

// The effect as MivoHost starts it (its handshake accepted, program 0), with its editor open in an
// offscreen window whose clock the test moves.
class Mv6nEditorLive : public testing::Test {
protected:
    Mv6nEditorLive() { host.canDoAnswers[HostIdentityCapability] = 1; }

    void SetUp() override
    {
        ASSERT_TRUE(mivotest::readHandshake(effect).accepted());
        mivotest::startAsMivoHost(effect, 0);
        ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, window.getHandle()), 1);
        opened = true;
        ASSERT_EQ(platform().getSize(), mivokit::CRect(0, 0, 454, 375));
        idle();
        ASSERT_NE(editor().getRadar(), nullptr);
        ASSERT_TRUE(editor().getRadar()->isVisible()) << "no rate overlay at 48000 Hz";
        ASSERT_NE(dynamic_cast<mivokit::COptionMenu*>(set().find(kPresetMenuTag)), nullptr);
    }

    void TearDown() override
    {
        if (opened)
            effect.dispatch(effEditClose);
    }

    // The host's idle, 50 ms after the last one: each refreshes the editor once.
    void idle()
    {
        window.setTicks(window.getTicks() + 50);
        effect.dispatch(effEditIdle);
    }

    CSRVMivoGUIEditor& editor() { return static_cast<CSRVMivoGUIEditor&>(*mivo->GetOwnEditor()); }
    CSRVMivoCtrlSet& set() { return *editor().getControlSet(); }
    BKVuRadar& radar() { return *editor().getRadar(); }
    mivokit::OffscreenPlatformFrame& platform() { return *window.getPlatformFrame(); }

    float value(int index) const { return effect.get()->getParameter(effect.get(), index); }
    float status(ProductStatus position) const { return value(statusIndex(position)); }
    std::array<float, kValueCount> values() const
    {
        std::array<float, kValueCount> all{};
        for (int index = 0; index < kValueCount; ++index)
            all[static_cast<std::size_t>(index)] = value(index);
        return all;
    }

    // Where the middle of a control lies in the frame.
    mivokit::CPoint centreOf(std::int32_t tag)
    {
        const mivokit::CControl* control = set().find(tag);
        EXPECT_NE(control, nullptr) << tag;
        return control->localToFrame(control->getViewSize().getCenter());
    }

    mivokit::COptionMenu& presetMenu() { return *dynamic_cast<mivokit::COptionMenu*>(set().find(kPresetMenuTag)); }
    // A click on the preset menu, then one on its entry, then the host's idle.
    void chooseInPresetMenu(std::int32_t entry)
    {
        platform().click(centreOf(kPresetMenuTag));
        ASSERT_TRUE(platform().isPopupOpen());
        platform().popupClick(presetMenu().getPopupEntryRect(entry).getCenter());
        EXPECT_FALSE(platform().isPopupOpen());
        idle();
    }

    // Refreshes until the radar's readout shows text, at most `most` times; answers how many ran.
    int refreshesUntil(int side, BKVuRadar::Readout readout, const std::string& text, int most = 10)
    {
        int refreshes = 0;
        while (radar().getValueText(side, readout) != text && refreshes < most) {
            idle();
            ++refreshes;
        }
        return refreshes;
    }

    void savePng(const std::string& name)
    {
        const std::filesystem::path folder = std::filesystem::current_path() / "png";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(platform().savePng(folder / (name + ".png")));
    }

    // The editor takes its size from its background bitmap when it is made: the bitmaps are
    // registered before the effect, as libMv6n.so registers them while it loads.
    struct BitmapRegistration {
        BitmapRegistration() { mivoresources::registerPluginBitmaps(); }
    } bitmaps;
    mivokit::OffscreenWindow window; // outlives the editor's frame
    Vst2TestHost host;
    CSRVMivoVST2* mivo = new CSRVMivoVST2(Vst2TestHost::callback());
    Vst2Effect effect{mivo->getAeffect()};
    bool opened = false;
};

// A job run on a processing thread of the test, which waits between the passes until the test
// lets it go on; let go and joined at the latest when this goes.
class ProcessingThread {
public:
    explicit ProcessingThread(MivoHostJob& job)
        : thread_([this, &job] {
              result_ = job.run([this] {
                  analysed_ = true;
                  while (!resume_)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
              });
              finished_ = true;
          })
    {
    }
    ~ProcessingThread()
    {
        resume_ = true;
        thread_.join();
    }

    bool analysed() const { return analysed_; }
    bool finished() const { return finished_; }
    void resume() { resume_ = true; }
    // Once finished.
    const JobResult& result() const { return result_; }

private:
    std::atomic<bool> analysed_{false};
    std::atomic<bool> resume_{false};
    std::atomic<bool> finished_{false};
    JobResult result_;
    std::thread thread_; // last: starts once the flags exist
};

TEST_F(Mv6nEditorLive, APassThroughTheCommandChannelReachesTheRadar)
{
    // About 20 s of pink noise that libebur128 reads at -30 LUFS.
    bktest::Programme programme(kRateHz, 2);
    programme.pinkNoise(20.3, -30.0, 4301u);
    bktest::scaleToLoudness(programme.channels(), kRateHz, -30.0);
    MivoHostJob job(effect, programme.channels(), kRateHz);
    job.start();
    const std::string before = radar().getValueText(BKVuRadar::kSourceSide, BKVuRadar::kIntReadout);

    ProcessingThread processing(job);
    while (!processing.analysed()) {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // The analysis has finished, its "GAD" sent: the source readout shows the summary's
    // integrated loudness within ten refreshes.
    int count = 0;
    const float* analysis = mivo->GetMivoDSP().GetDataArray(BKMivoDSP::kAnalysisSummary, count);
    ASSERT_EQ(count, 19);
    const float sourceLoudness = analysis[0];
    EXPECT_NEAR(sourceLoudness, -30.0f, 0.1f) << "the integrated loudness libebur128 reads";
    const std::string sourceText = oneDecimal(sourceLoudness);
    ASSERT_NE(sourceText, before);
    const int refreshes = refreshesUntil(BKVuRadar::kSourceSide, BKVuRadar::kIntReadout, sourceText);
    EXPECT_EQ(radar().getValueText(BKVuRadar::kSourceSide, BKVuRadar::kIntReadout), sourceText)
        << "after " << refreshes << " refreshes";

    // The histories pushed carry the write positions the effect reports as status values 9 and
    // 10: the source history has advanced, the processed one not yet.
    idle();
    idle();
    const float sourcePosition = status(StatusSourceRadarPosition);
    const float processedPosition = status(StatusProcessedRadarPosition);
    EXPECT_GT(sourcePosition, 0.0f);
    EXPECT_EQ(processedPosition, 0.0f);
    EXPECT_EQ(radar().getWritePosition(BKVuRadar::kSourceSide), static_cast<int>(sourcePosition));
    EXPECT_EQ(radar().getWritePosition(BKVuRadar::kProcessedSide), static_cast<int>(processedPosition));

    // The correction: its summary, as the command channel hands it to MivoHost, on the processed
    // readout within ten refreshes after the pass ("GPD" is sent before the results are read).
    processing.resume();
    while (!processing.finished()) {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const JobResult& result = processing.result();
    ASSERT_EQ(result.resultsAnswer, 1);
    ASSERT_GT(std::abs(result.summary[0] - sourceLoudness), 3.0f) << "corrected towards -24 LUFS";
    const std::string processedText = oneDecimal(result.summary[0]);
    const int more = refreshesUntil(BKVuRadar::kProcessedSide, BKVuRadar::kIntReadout, processedText);
    EXPECT_EQ(radar().getValueText(BKVuRadar::kProcessedSide, BKVuRadar::kIntReadout), processedText)
        << "after " << more << " refreshes";
    EXPECT_EQ(radar().getValueText(BKVuRadar::kSourceSide, BKVuRadar::kIntReadout), sourceText);

    idle();
    idle();
    EXPECT_GT(status(StatusProcessedRadarPosition), 0.0f);
    EXPECT_EQ(radar().getWritePosition(BKVuRadar::kSourceSide), static_cast<int>(status(StatusSourceRadarPosition)));
    EXPECT_EQ(radar().getWritePosition(BKVuRadar::kProcessedSide),
              static_cast<int>(status(StatusProcessedRadarPosition)));
    savePng("Mv6nEditorLive_pass");
}

// MivoHost reads a job's results (the correction summary its names and metadata take) on its
// processing thread while the editor's idle reads the same summary on the GUI thread. Each read
// must be the summary, whole; under ThreadSanitizer a read through a copy the other thread may be
// writing shows as a report.
TEST_F(Mv6nEditorLive, TheHostsResultsReadBesideTheEditorsReadsAreWhole)
{
    bktest::Programme programme(kRateHz, 2);
    programme.pinkNoise(3.0, -30.0, 8803u);
    MivoHostJob job(effect, programme.channels(), kRateHz);
    job.start();
    const JobResult result = job.run();
    ASSERT_EQ(result.resultsAnswer, 1);
    ASSERT_LT(result.summary[0], -3.0f) << "a measured programme, not the zero-filled array";

    constexpr int kReads = 300;
    std::atomic<int> tornHostReads{0};
    std::thread hostThread([&] {
        for (int read = 0; read < kReads; ++read) {
            std::array<float, 19> summary{};
            VstOfflineTask results = mivotest::commandRecord(HostCommand::GetResults);
            results.hostOwned = summary.data();
            results.returnValue = static_cast<VstInt32>(summary.size());
            if (effect.dispatch(effOfflinePrepare, 0, 0, &results) != 1
                || std::memcmp(summary.data(), result.summary.data(), sizeof summary) != 0)
                ++tornHostReads;
        }
    });
    int tornEditorReads = 0;
    Sorvin::ISRVSDKController& controller = *set().getController();
    std::vector<float> buffer;
    for (int read = 0; read < kReads; ++read) {
        if (controller.getDataArray(BKMivoDSP::kCorrectionSummary, buffer) != 19
            || std::memcmp(buffer.data(), result.summary.data(), sizeof(float) * 19) != 0)
            ++tornEditorReads;
    }
    hostThread.join();
    EXPECT_EQ(tornHostReads.load(), 0);
    EXPECT_EQ(tornEditorReads, 0);
}

TEST_F(Mv6nEditorLive, ChoosingEbuR128NormalByClicksLoadsPresetThree)
{
    const std::array<float, kValueCount> before = values();
    ASSERT_NE(set().getPresetLabel()->getText(), "EBU R128 Nrml");

    ASSERT_EQ(presetMenu().getEntry(3)->getTitle(), "EBU R128 Normal");
    chooseInPresetMenu(3);

    // The plug-in's parameters are the preset's: -23 LUFS, -1 dBTP, shown in LUFS.
    const std::array<float, kValueCount> after = values();
    EXPECT_FLOAT_EQ(after[ParamTarget], (-23.0f + 32.0f) / 20.0f);
    EXPECT_NE(after[ParamTarget], before[ParamTarget]);
    EXPECT_EQ(after[ParamLoudnessUnit], 0.0f);
    EXPECT_NE(after[ParamLoudnessUnit], before[ParamLoudnessUnit]);
    const std::map<int, float>& preset = mivo->GetPrograms().at(3).values;
    for (int parameter = 0; parameter < kProductParameterCount; ++parameter)
        EXPECT_FLOAT_EQ(after[static_cast<std::size_t>(parameter)], preset.at(parameter)) << "parameter " << parameter;
    EXPECT_EQ(status(StatusPresetNumber), 3.0f);
    EXPECT_EQ(status(StatusPresetModified), 0.0f);

    // The editor shows it: the menu's entry and the short name on the label.
    EXPECT_EQ(presetMenu().getCurrentIndex(), 3);
    EXPECT_EQ(set().getPresetLabel()->getText(), "EBU R128 Nrml");
    savePng("Mv6nEditorLive_preset3");
}

// Right after a preset load, so that any value set on the way would also mark the preset modified.
TEST_F(Mv6nEditorLive, TheAboutBoxOpensAndClosesByClicksWithoutChangingAValue)
{
    chooseInPresetMenu(3);
    ASSERT_EQ(status(StatusPresetModified), 0.0f);
    const std::array<float, kValueCount> before = values();
    host.clearCalls();

    platform().click(centreOf(kAboutButtonTag));
    ASSERT_NE(editor().getAboutView(), nullptr);
    EXPECT_EQ(editor().getFrame()->getModalView(), editor().getAboutView());
    EXPECT_FALSE(radar().isVisible());
    idle();
    savePng("Mv6nEditorLive_about");

    platform().click(mivokit::CPoint(200, 150));
    EXPECT_EQ(editor().getAboutView(), nullptr);
    EXPECT_EQ(editor().getFrame()->getModalView(), nullptr);
    EXPECT_TRUE(radar().isVisible());
    idle();

    EXPECT_EQ(values(), before);
    EXPECT_TRUE(host.calls(audioMasterAutomate).empty()) << "no parameter reached the host";
    EXPECT_EQ(set().getPresetLabel()->getText(), "EBU R128 Nrml");
}

} // namespace
