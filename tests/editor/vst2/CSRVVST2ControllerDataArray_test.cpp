// The controller's copies of the plug-in's data arrays (radar histories and pass summaries) into
// buffers the editor keeps: sizes after a pass, when a buffer is replaced and when it is reused,
// and the buffer left as it was whenever the plug-in has no array.
#include "ControllerTestSupport.h"

#include "BKMivoDSP.h"
#include "CSRVPlugInDSP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using controllertest::ControllerEffect;
using controllertest::NoisePass;
using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

class ControllerDataArray : public testing::Test {
protected:
    ControllerDataArray() : framework(new ControllerEffect(Vst2TestHost::callback())), effect(framework->getAeffect())
    {
    }

    Sorvin::ISRVSDKController& controller() { return framework->Controller(); }
    void runPass() { NoisePass(30).run(*framework, framework->Dsp()); }

    Vst2TestHost host;
    ControllerEffect* framework;
    Vst2Effect effect;
};

TEST_F(ControllerDataArray, AfterAPassHistoriesHold360FloatsAndSummaries19)
{
    runPass();
    struct Kind {
        int kind;
        int count;
    };
    for (const Kind expected : {Kind{0, 360}, Kind{1, 360}, Kind{2, 19}, Kind{3, 19}}) {
        SCOPED_TRACE("kind " + std::to_string(expected.kind));
        std::vector<float> buffer;
        ASSERT_EQ(controller().getDataArray(expected.kind, buffer), expected.count);
        ASSERT_EQ(buffer.size(), static_cast<std::size_t>(expected.count));
        // The floats are the plug-in's own (a summary read again gives the same ones).
        if (expected.kind >= BKMivoDSP::kAnalysisSummary) {
            int count = 0;
            const float* own = framework->Dsp().GetDataArray(expected.kind, count);
            ASSERT_EQ(count, expected.count);
            EXPECT_EQ(buffer, std::vector<float>(own, own + count));
        }
    }
    // A pass over noise at -0.3..0.3 full scale measures far above silence on both sides.
    std::vector<float> analysis;
    controller().getDataArray(BKMivoDSP::kAnalysisSummary, analysis);
    EXPECT_GT(analysis[0], -30.0f);
    EXPECT_LT(analysis[0], 0.0f);
}

TEST_F(ControllerDataArray, AnEmptyBufferGetsExactlyTheCount)
{
    runPass();
    std::vector<float> buffer;
    ASSERT_EQ(buffer.data(), nullptr);
    ASSERT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(controller().getDataArray(BKMivoDSP::kCorrectionSummary, buffer), 19);
    EXPECT_EQ(buffer.size(), 19u);
    EXPECT_EQ(buffer.capacity(), 19u);
}

TEST_F(ControllerDataArray, ALargeEnoughBufferKeepsItsStorageAndItsTail)
{
    runPass();
    std::vector<float> buffer(400, -99.0f);
    const float* storage = buffer.data();
    ASSERT_EQ(controller().getDataArray(BKMivoDSP::kSourceRadar, buffer), 360);
    ASSERT_EQ(controller().getDataArray(BKMivoDSP::kAnalysisSummary, buffer), 19);
    EXPECT_EQ(buffer.data(), storage);
    EXPECT_EQ(buffer.size(), 400u);
    EXPECT_EQ(buffer[399], -99.0f);

    // A smaller buffer is replaced by one of exactly the count, written whole.
    std::vector<float> small(5, -99.0f);
    ASSERT_EQ(controller().getDataArray(BKMivoDSP::kAnalysisSummary, small), 19);
    EXPECT_EQ(small.size(), 19u);
    EXPECT_EQ(std::vector<float>(small.begin(), small.end()), std::vector<float>(buffer.begin(), buffer.begin() + 19));
}

TEST_F(ControllerDataArray, AHistoryWithoutANewSlotIsNotAFullHistory)
{
    runPass();
    std::vector<float> buffer;
    ASSERT_EQ(controller().getDataArray(BKMivoDSP::kProcessedRadar, buffer), 360);
    // Nothing was fed since: the editor gets a count it does not take as a history.
    EXPECT_NE(controller().getDataArray(BKMivoDSP::kProcessedRadar, buffer), 360);
}

// ---- No array: 0 and the buffer as it was ----

void expectNoArray(Sorvin::ISRVSDKController& controller, int kind)
{
    std::vector<float> buffer(3, 7.0f);
    const float* storage = buffer.data();
    EXPECT_EQ(controller.getDataArray(kind, buffer), 0);
    EXPECT_EQ(buffer, std::vector<float>(3, 7.0f));
    EXPECT_EQ(buffer.data(), storage);
}

TEST_F(ControllerDataArray, AKindThePluginDoesNotKnowHasNoArray)
{
    runPass();
    for (const int kind : {-1, 4, 1000})
        expectNoArray(controller(), kind);
}

TEST_F(ControllerDataArray, HistoriesOfEnginesThatCouldNotBeSetUpAreNoArrays)
{
    // The engines are rebuilt for a channel change at the current rate; at 22050 Hz there is no
    // measurement and so no history.
    framework->Dsp().SetSampleRate(22050.0);
    framework->Dsp().SetChannels(1, 1);
    for (const int kind : {BKMivoDSP::kSourceRadar, BKMivoDSP::kProcessedRadar})
        expectNoArray(controller(), kind);
}

// A plug-in DSP object that hands out an array of no floats, as a faulty one could.
class EmptyArrayDSP : public controllertest::ObservedMivoDSP {
public:
    const float* GetDataArray(int, int& count) override
    {
        count = countAnswered;
        return &value;
    }
    // The framework's copy, through the faulty GetDataArray above (the product's DSP object copies
    // from its correction object instead).
    int CopyDataArray(int kind, std::vector<float>& buffer) override { return CSRVPlugInDSP::CopyDataArray(kind, buffer); }
    int countAnswered = 0;
    float value = 1.0f;
};

class EmptyArrayEffect : public CSRVAudioPlugInVST2 {
public:
    explicit EmptyArrayEffect(audioMasterCallback audioMaster)
        : CSRVAudioPlugInVST2(audioMaster, 1, kProductParameterCount, 2, 2), dsp(std::make_unique<EmptyArrayDSP>())
    {
        AttachDSPObject(dsp.get());
        SetOwnEditor(std::make_unique<controllertest::ReceivingEditor>(this));
    }
    ~EmptyArrayEffect() override
    {
        dspObject = nullptr;
        dsp.reset();
    }
    std::unique_ptr<EmptyArrayDSP> dsp;
};

TEST(ControllerDataArrayCount, ACountOfZeroOrBelowIsNoArray)
{
    Vst2TestHost host;
    auto* framework = new EmptyArrayEffect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());
    auto& editor = static_cast<controllertest::ReceivingEditor&>(*framework->GetOwnEditor());
    for (const int count : {0, -1, -360}) {
        SCOPED_TRACE(count);
        framework->dsp->countAnswered = count;
        expectNoArray(*editor.getController(), BKMivoDSP::kSourceRadar);
    }
}

} // namespace
