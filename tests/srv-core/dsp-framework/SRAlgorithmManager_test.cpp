#include "ThrownText.h"
#include "SRAlgorithmManager.h"

#include "ModeTable.h"
#include "SRDataObject.h"
#include "SRException.h"
#include "TestAlgorithm.h"
#include "TestModes.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testalgorithm::kAlgorithmName;
using testalgorithm::kUnbuildableName;
using testalgorithm::TestAlgorithm;
using testalgorithm::TestAlgorithmFactory;
using testmodes::scalarStream;
using testmodes::StoredMode;
using testmodes::textStream;

namespace
{
constexpr double kSampleRateHz = 48000.0;

// The first bytes of a stream: a value cut inside its fourth double.
testmodes::Stream cutStream(testmodes::Stream stream, std::size_t keptBytes)
{
    stream.resize(keptBytes);
    return stream;
}

const StoredMode kTestMode({{"Gain_A", "Gain", scalarStream(2.0)}, {"Gain_B", "Gain", scalarStream(3.0)}},
                           {{"Gain_A", "Gain", "Unit", textStream("dB")}});
const StoredMode kHalfMode({{"Gain_A", "Gain", scalarStream(0.5)}});
const StoredMode kMissingBlockMode({{"Gain_A", "Gain", scalarStream(4.0)},
                                    {"Gain_B", "Gain", scalarStream(5.0)},
                                    {"Missing", "Gain", scalarStream(6.0)},
                                    {"Gain_A", "Gain", scalarStream(7.0)}});
const StoredMode kRefusedValueMode({{"Gain_A", "Gain", scalarStream(4.0)}, {"Gain_B", "Gain", scalarStream(-1.0)}});
const StoredMode kMissingPropertyBlockMode({{"Gain_A", "Gain", scalarStream(4.0)}},
                                           {{"Gain_A", "Gain", "Unit", textStream("dB")},
                                            {"Nowhere", "Gain", "Unit", textStream("dB")}});
const StoredMode kGhostBlockMode({{"Gain_A", "Gain", scalarStream(4.0)}, {"Ghost", "Gain", scalarStream(5.0)}});
const StoredMode kCutStreamMode({{"Gain_A", "Gain", scalarStream(4.0)},
                                 {"Gain_B", "Gain", cutStream(scalarStream(5.0), 27)}});

std::unique_ptr<ModeTable> makeModeTable()
{
    auto table = std::make_unique<ModeTable>();
    table->Add("Mode_Test", kTestMode.Record());
    table->Add("Mode_Half", kHalfMode.Record());
    table->Add("Mode_Missing_Block", kMissingBlockMode.Record());
    table->Add("Mode_Refused_Value", kRefusedValueMode.Record());
    table->Add("Mode_Missing_Property_Block", kMissingPropertyBlockMode.Record());
    table->Add("Mode_Cut_Stream", kCutStreamMode.Record());
    table->Add("Mode_Ghost_Block", kGhostBlockMode.Record());
    return table;
}

// The factory that hands the manager its algorithms and lets the test reach the last one.
class RecordingFactory final : public AlgorithmFactory
{
public:
    RecordingFactory() : AlgorithmFactory({kAlgorithmName, kUnbuildableName}) {}
    TestAlgorithm* lastCreated = nullptr;

protected:
    std::unique_ptr<AlgorithmBase> ConstructAlgorithm(const std::string& name) override
    {
        if (name != kAlgorithmName)
            return nullptr;
        auto algorithm = std::make_unique<TestAlgorithm>();
        lastCreated = algorithm.get();
        return algorithm;
    }
};

double scalarOf(const SRDataObject* value)
{
    if (value == nullptr || !value->IsScalarDouble())
        return -12345.0;
    return value->Doubles()[0];
}

class ManagerTest : public ::testing::Test
{
protected:
    ManagerTest()
    {
        auto factory = std::make_unique<RecordingFactory>();
        factory_ = factory.get();
        manager_ = std::make_unique<SRAlgorithmManager>(std::move(factory), makeModeTable());
    }

    // Strategy, the test algorithm and a sample rate.
    void selectAlgorithm(int strategy)
    {
        manager_->SetParameterUpdateStrategy(strategy);
        manager_->SetAlgorithm(kAlgorithmName);
        manager_->SetSampleRate(kSampleRateHz);
    }

    void startStreaming(int strategy)
    {
        selectAlgorithm(strategy);
        manager_->StartStreaming();
    }

    TestAlgorithm& algorithm() { return *factory_->lastCreated; }

    double gain(const char* block) { return scalarOf(manager_->GetParameter(block, "Gain")); }

    // Runs one frame through ProcessDouble and returns the output.
    double processOneFrame(double sample)
    {
        double output = 0.0;
        const double* inputs[] = {&sample};
        double* outputs[] = {&output};
        manager_->ProcessDouble(inputs, outputs, 1);
        return output;
    }

    RecordingFactory* factory_ = nullptr;
    std::unique_ptr<SRAlgorithmManager> manager_;
};

// ---------------------------------------------------------------------------
// Refusals: every text the manager throws itself, in the state that causes it.

enum class Setup
{
    Fresh,        // strategy 0, no algorithm
    NoAlgorithm,  // strategy 2, no algorithm
    Stopped,      // strategy 2, algorithm and sample rate set
    Streaming,    // strategy 2, streaming
};

struct RefusalCase
{
    const char* name;
    Setup setup;
    std::function<void(SRAlgorithmManager&, TestAlgorithm*)> action;
    const char* text;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class ManagerRefusal : public ManagerTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ManagerRefusal, ThrowsItsTextVerbatim)
{
    const RefusalCase& refusal = GetParam();
    if (refusal.setup == Setup::NoAlgorithm)
        manager_->SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyDirect);
    if (refusal.setup == Setup::Stopped)
        selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    if (refusal.setup == Setup::Streaming)
        startStreaming(SRAlgorithmManager::kStrategyDirect);

    EXPECT_EQ(ThrownText([&] { refusal.action(*manager_, factory_->lastCreated); }), refusal.text);
    EXPECT_EQ(manager_->IsStreaming(), refusal.setup == Setup::Streaming);
}

void setGain(SRAlgorithmManager& manager, TestAlgorithm*)
{
    manager.SetParameter("Gain_A", "Gain", new SRDataObject(2.0));
}

void setGainOfGhost(SRAlgorithmManager& manager, TestAlgorithm* algorithm)
{
    algorithm->AddNameWithoutBlock("Ghost", 5, true);
    manager.SetParameterDirect("Ghost", "Gain", new SRDataObject(2.0));
}

const RefusalCase kRefusals[] = {
    {"SetParameterWithoutStrategy", Setup::Fresh, setGain,
     "ERROR: SRAlgorithmManager::SetParameter() called without defining ParameterUpdate Strategy."},
    {"SetParameterWithoutAlgorithm", Setup::NoAlgorithm, setGain,
     "ERROR: SRAlgorithmManager::SetParameter() no active (sub)algorithm has been set!"},
    {"SetParameterDirectWhileExchanging", Setup::Fresh,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetParameterDirect("Gain_A", "Gain", new SRDataObject(2.0)); },
     "ERROR: SRAlgorithmManager::SetParameterDirect(): m_bAlgoExchangeLock enganged. Parameter changes not "
     "allowed."},
    {"SetParameterDirectToEmptyEntry", Setup::Stopped, setGainOfGhost,
     "ERROR: SRAlgorithmManager::SetParameterDirect(): Failed to get block instance."},
    {"GetParameterOfEmptyEntry", Setup::Stopped,
     [](SRAlgorithmManager& m, TestAlgorithm* a) {
         a->AddNameWithoutBlock("Ghost", 5, true);
         m.GetParameter("Ghost", "Gain");
     },
     "ERROR: SRAlgorithmManager::GetParameter(): Failed to get block instance."},
    {"SetModeWithoutStrategy", Setup::Fresh, [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetMode("Mode_Test"); },
     "ERROR: SRAlgorithmManager::SetMode() called without defining ParameterUpdate Strategy."},
    {"SetModeWithoutAlgorithm", Setup::NoAlgorithm,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetMode("Mode_Test"); },
     "ERROR: SRAlgorithmManager::SetMode() no active (sub)algorithm has been set!"},
    {"SetModeDirectWhileExchanging", Setup::Fresh,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetModeDirect("Mode_Test"); },
     "ERROR: SRAlgorithmManager::SetModeDirect() called while Algorithm is being changed"},
    {"SetModeDirectWithUnknownName", Setup::Stopped,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetModeDirect("Mode_Unknown"); }, "DEFFB9A3"},
    {"SetAlgorithmWithoutStrategy", Setup::Fresh,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetAlgorithm(kAlgorithmName); },
     "ERROR: SRAlgorithmManager::SetAlgorithm() called without defining ParameterUpdate Strategy."},
    {"SetAlgorithmWhileStreaming", Setup::Streaming,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetAlgorithm(kAlgorithmName); },
     "ERROR: SRAlgorithmManager::SetAlgorithm() called while Streaming. ->Not Allowed"},
    {"SetAlgorithmWithUnknownName", Setup::NoAlgorithm,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetAlgorithm("algo_test"); }, "E2E9C299"},
    {"SetAlgorithmDirectThatBuildsNothing", Setup::NoAlgorithm,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetAlgorithmDirect(kUnbuildableName); },
     "ERROR: SRAlgorithmManager::SetAlgorithmDirect: No Algorithm could be set with the specific name!"},
    {"SetSampleRateWhileStreaming", Setup::Streaming,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetSampleRate(44100.0); },
     "ERROR: SRAlgorithmManager::SetSampleRate: SetSamplerate called while streaming. Call StopStreaming() first. "},
    {"StartStreamingWithoutStrategy", Setup::Fresh, [](SRAlgorithmManager& m, TestAlgorithm*) { m.StartStreaming(); },
     "ERROR: SRAlgorithmManager::StartStreaming() called without defining ParameterUpdate Strategy."},
    {"StartStreamingWhileExchanging", Setup::NoAlgorithm,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.StartStreaming(); },
     "ERROR: SRAlgorithmManager::StartStreaming() called while algorithm is exchanged"},
    {"StartStreamingWhileStreaming", Setup::Streaming,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.StartStreaming(); },
     "ERROR: SRAlgorithmManager::StartStreaming() called while already streaming. call StopStreaming() first!"},
    {"StopStreamingWhileExchanging", Setup::NoAlgorithm,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.StopStreaming(); },
     "ERROR: SRAlgorithmManager::StopStreaming() called while algorithm is exchanged. this is VERY unlikely to "
     "happen."},
    {"StopStreamingWhileStopped", Setup::Stopped, [](SRAlgorithmManager& m, TestAlgorithm*) { m.StopStreaming(); },
     "ERROR: SRAlgorithmManager::StopStreaming() called while not streaming. call started streaming before?"},
    {"SetParameterOfUnknownBlock", Setup::Stopped,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetParameter("Nope", "Gain", new SRDataObject(2.0)); },
     "The specified block (Nope) does not exist."},
    {"SetParameterRefusedByCallback", Setup::Stopped,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetParameter("Gain_A", "Gain", new SRDataObject(-2.0)); },
     testalgorithm::kNegativeGainText},
    {"SetTransmitterForwardingWithoutAlgorithm", Setup::NoAlgorithm,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetTransmitterForwarding("Gain_B", "Out", 1); },
     "ERROR: SRAlgorithmManager::SetTransmitterForwarding() no active (sub)algorithm has been set!"},
    {"SetTransmitterForwardingOfUnknownName", Setup::Stopped,
     [](SRAlgorithmManager& m, TestAlgorithm*) { m.SetTransmitterForwarding("Gain_B", "In", 1); },
     "No transmitter-parameter of this name has been registered."},
};

INSTANTIATE_TEST_SUITE_P(Texts, ManagerRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(ManagerTest, NameLeadingBeyondTheBlockListIsAnOutOfRangeError)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    algorithm().AddNameWithoutBlock("Far", 40, false);
    try
    {
        manager_->SetParameterDirect("Far", "Gain", new SRDataObject(2.0));
        FAIL() << "nothing thrown";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "invalid vector subscript");
    }
}

// ---------------------------------------------------------------------------
// Algorithm selection and streaming.

TEST_F(ManagerTest, ChannelCountsFollowTheAlgorithm)
{
    EXPECT_EQ(manager_->GetNumInputChannels(), -1);
    EXPECT_EQ(manager_->GetNumOutputChannels(), -1);
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    EXPECT_EQ(manager_->GetNumInputChannels(), 1);
    EXPECT_EQ(manager_->GetNumOutputChannels(), 1);
}

TEST_F(ManagerTest, UnknownAlgorithmLeavesTheManagerLockedUntilALaterSuccess)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    EXPECT_EQ(ThrownText([&] { manager_->SetAlgorithm("Algo_Test_Missing"); }), "E2E9C299");

    EXPECT_EQ(manager_->GetNumInputChannels(), -1);
    EXPECT_EQ(manager_->GetParameter("Gain_A", "Gain"), nullptr);
    EXPECT_EQ(ThrownText([&] { manager_->StartStreaming(); }),
              "ERROR: SRAlgorithmManager::StartStreaming() called while algorithm is exchanged");

    manager_->SetAlgorithm(kAlgorithmName);
    manager_->SetSampleRate(kSampleRateHz);
    EXPECT_NO_THROW(manager_->StartStreaming());
}

TEST_F(ManagerTest, StreamsThroughTheAlgorithmInBothSampleFormats)
{
    startStreaming(SRAlgorithmManager::kStrategyDirect);
    manager_->SetMode("Mode_Test");

    const double inputDouble[] = {1.0, -0.5, 0.25};
    double outputDouble[3] = {};
    const double* inputsDouble[] = {inputDouble};
    double* outputsDouble[] = {outputDouble};
    manager_->ProcessDouble(inputsDouble, outputsDouble, 3);
    EXPECT_EQ(std::vector<double>(outputDouble, outputDouble + 3), (std::vector<double>{6.0, -3.0, 1.5}));

    const float inputFloat[] = {0.5f, 2.0f};
    float outputFloat[2] = {};
    const float* inputsFloat[] = {inputFloat};
    float* outputsFloat[] = {outputFloat};
    manager_->ProcessFloat(inputsFloat, outputsFloat, 2);
    EXPECT_EQ(std::vector<float>(outputFloat, outputFloat + 2), (std::vector<float>{3.0f, 12.0f}));
}

TEST_F(ManagerTest, SampleRateWithoutUsableAlgorithmDoesNothing)
{
    manager_->SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyDirect);
    EXPECT_NO_THROW(manager_->SetSampleRate(kSampleRateHz));
    EXPECT_EQ(ThrownText([&] { manager_->SetAlgorithm("Algo_Test_Missing"); }), "E2E9C299");
    EXPECT_NO_THROW(manager_->SetSampleRate(kSampleRateHz));

    // The rate went nowhere: the algorithm set afterwards still needs its own.
    manager_->SetAlgorithm(kAlgorithmName);
    EXPECT_EQ(algorithm().GainA().GetSampleRate(), -1.0);
    EXPECT_EQ(ThrownText([&] { manager_->StartStreaming(); }),
              "Block Input's infrastructure is not ready (did you set the samplerate?)");
}

TEST_F(ManagerTest, ProcessingWithoutAlgorithmTouchesNothing)
{
    manager_->SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyDirect);
    const double inputDouble = 1.0;
    double outputDouble = 7.0;
    const double* inputsDouble[] = {&inputDouble};
    double* outputsDouble[] = {&outputDouble};
    EXPECT_EQ(manager_->ProcessDouble(inputsDouble, outputsDouble, 1), SRAlgorithmManager::kProcessWithoutAlgorithm);
    EXPECT_EQ(outputDouble, 7.0);

    const float inputFloat = 1.0f;
    float outputFloat = 7.0f;
    const float* inputsFloat[] = {&inputFloat};
    float* outputsFloat[] = {&outputFloat};
    EXPECT_EQ(manager_->ProcessFloat(inputsFloat, outputsFloat, 1), SRAlgorithmManager::kProcessWithoutAlgorithm);
    EXPECT_EQ(outputFloat, 7.0f);
}

TEST_F(ManagerTest, ProcessingForwardsWithoutTestingForStreaming)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(2.0));
    EXPECT_FALSE(manager_->IsStreaming());
    EXPECT_EQ(processOneFrame(1.5), 3.0);
}

TEST_F(ManagerTest, StopStreamingTwiceRefusesTheSecond)
{
    startStreaming(SRAlgorithmManager::kStrategyDirect);
    manager_->StopStreaming();
    EXPECT_EQ(algorithm().GainA().stops, 1);
    EXPECT_EQ(ThrownText([&] { manager_->StopStreaming(); }),
              "ERROR: SRAlgorithmManager::StopStreaming() called while not streaming. call started streaming before?");
    EXPECT_EQ(algorithm().GainA().stops, 1);
    EXPECT_FALSE(manager_->IsStreaming());
}

TEST_F(ManagerTest, RefusedSetAlgorithmLeavesTheRunningAlgorithmUntouched)
{
    startStreaming(SRAlgorithmManager::kStrategyDirect);
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(4.0));
    TestAlgorithm* running = &algorithm();

    EXPECT_THROW(manager_->SetAlgorithm(kAlgorithmName), const char*);
    EXPECT_EQ(&algorithm(), running);
    EXPECT_TRUE(manager_->IsStreaming());
    EXPECT_EQ(processOneFrame(1.0), 4.0);
}

TEST_F(ManagerTest, StartFailureLeavesStreamingOff)
{
    // Without a sample rate the blocks' infrastructure is not ready.
    manager_->SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyDirect);
    manager_->SetAlgorithm(kAlgorithmName);
    EXPECT_EQ(ThrownText([&] { manager_->StartStreaming(); }),
              "Block Input's infrastructure is not ready (did you set the samplerate?)");
    EXPECT_FALSE(manager_->IsStreaming());

    manager_->SetSampleRate(kSampleRateHz);
    EXPECT_NO_THROW(manager_->StartStreaming());
}

TEST_F(ManagerTest, SampleRateReachesEveryBlockAndRestartsPrepareAgain)
{
    startStreaming(SRAlgorithmManager::kStrategyDirect);
    EXPECT_EQ(algorithm().GainB().GetSampleRate(), kSampleRateHz);
    manager_->StopStreaming();
    manager_->SetSampleRate(44100.0);
    EXPECT_EQ(algorithm().GainB().GetSampleRate(), 44100.0);
    EXPECT_EQ(ThrownText([&] { manager_->SetSampleRate(0.0); }), "Invalid sample-rate.");

    manager_->StartStreaming();
    EXPECT_EQ(algorithm().GainB().starts, 2);
}

TEST_F(ManagerTest, GlidingIsOnOnlyWhileStreaming)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    GliderRegistry& gliders = algorithm().GetGliderRegistry();
    manager_->StartStreaming();
    EXPECT_TRUE(gliders.IsEnabled());
    manager_->StopStreaming();
    EXPECT_FALSE(gliders.IsEnabled());
}

TEST_F(ManagerTest, SetAlgorithmDirectWhileStreamingStopsTheOldAlgorithmFirst)
{
    startStreaming(SRAlgorithmManager::kStrategyDirect);
    // Mark the old algorithm; its memory may be reused by the new one, so its address proves nothing.
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(2.5));
    manager_->SetAlgorithmDirect(kAlgorithmName);

    EXPECT_EQ(gain("Gain_A"), 1.0);
    EXPECT_FALSE(manager_->IsStreaming());
    manager_->SetSampleRate(kSampleRateHz);
    EXPECT_NO_THROW(manager_->StartStreaming());
}

// ---------------------------------------------------------------------------
// Parameters and the two update strategies.

TEST_F(ManagerTest, DirectStrategyAppliesAtOnceWhileStreaming)
{
    startStreaming(SRAlgorithmManager::kStrategyDirect);
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(2.5));
    EXPECT_EQ(gain("Gain_A"), 2.5);
    EXPECT_EQ(processOneFrame(2.0), 5.0);
}

TEST_F(ManagerTest, QueuedStrategyAppliesOnlyWhenTheRunLoopDrainsTheQueue)
{
    startStreaming(SRAlgorithmManager::kStrategyQueued);
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(2.5));
    EXPECT_EQ(gain("Gain_A"), 1.0);

    // The first frame still runs with the old gain; the poll after it applies the change.
    EXPECT_EQ(processOneFrame(2.0), 2.0);
    EXPECT_EQ(gain("Gain_A"), 2.5);
    EXPECT_EQ(processOneFrame(2.0), 5.0);
}

TEST_F(ManagerTest, QueuedChangesArriveEvery128Frames)
{
    startStreaming(SRAlgorithmManager::kStrategyQueued);
    processOneFrame(1.0); // frame 0 polls
    manager_->SetParameter("Gain_B", "Gain", new SRDataObject(3.0));

    std::vector<double> input(127, 1.0);
    std::vector<double> output(127, 0.0);
    const double* inputs[] = {input.data()};
    double* outputs[] = {output.data()};
    manager_->ProcessDouble(inputs, outputs, 127); // frames 1 to 127 do not poll
    EXPECT_EQ(gain("Gain_B"), 1.0);

    processOneFrame(1.0); // frame 128 polls
    EXPECT_EQ(gain("Gain_B"), 3.0);
}

TEST_F(ManagerTest, QueuedStrategyAppliesAtOnceWhileNotStreaming)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyQueued);
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(2.5));
    EXPECT_EQ(gain("Gain_A"), 2.5);
}

TEST_F(ManagerTest, StartStreamingAppliesChangesQueuedBeforeIt)
{
    startStreaming(SRAlgorithmManager::kStrategyQueued);
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(2.5));
    manager_->StopStreaming();
    EXPECT_EQ(gain("Gain_A"), 1.0);

    manager_->StartStreaming();
    EXPECT_EQ(gain("Gain_A"), 2.5);
}

TEST_F(ManagerTest, QueuedModeAppliesAfterProcessCommandQueue)
{
    startStreaming(SRAlgorithmManager::kStrategyQueued);
    manager_->SetMode("Mode_Half");
    EXPECT_EQ(gain("Gain_A"), 1.0);
    manager_->ProcessCommandQueue();
    EXPECT_EQ(gain("Gain_A"), 0.5);
}

TEST_F(ManagerTest, AlgorithmSetBeforeTheQueuedStrategyDoesNotPoll)
{
    // The run loop polls only when the strategy was 1 as the algorithm was set.
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    manager_->SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyQueued);
    manager_->StartStreaming();
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(2.5));
    processOneFrame(1.0);
    EXPECT_EQ(gain("Gain_A"), 1.0);
    EXPECT_FALSE(algorithm().IsCommandQueuePolled());
}

TEST_F(ManagerTest, FailingQueuedChangeEndsTheDrainAndLeavesTheRestQueued)
{
    startStreaming(SRAlgorithmManager::kStrategyQueued);
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(2.0));
    manager_->SetParameter("Nope", "Gain", new SRDataObject(3.0));
    manager_->SetParameter("Gain_B", "Gain", new SRDataObject(4.0));

    EXPECT_EQ(ThrownText([&] { manager_->ProcessCommandQueue(); }), "The specified block (Nope) does not exist.");
    EXPECT_EQ(gain("Gain_A"), 2.0);
    EXPECT_EQ(gain("Gain_B"), 1.0);

    manager_->ProcessCommandQueue();
    EXPECT_EQ(gain("Gain_B"), 4.0);
}

TEST_F(ManagerTest, RingTakes9999QueuedChangesAndRefusesTheNext)
{
    startStreaming(SRAlgorithmManager::kStrategyQueued);
    for (int i = 0; i < SRAlgorithmManager::kCommandRingEntries - 1; ++i)
        manager_->SetParameter("Gain_A", "Gain", new SRDataObject(static_cast<double>(i)));
    // The refused value is freed, as are the queued ones when the manager goes
    // (the sanitizer build's leak checker watches both).
    EXPECT_EQ(ThrownText([&] { manager_->SetParameter("Gain_A", "Gain", new SRDataObject(1.0)); }),
              "SRRingBuffer::push_back: The ring buffer is full. Data was not written.");
    EXPECT_EQ(ThrownText([&] { manager_->SetMode("Mode_Half"); }),
              "SRRingBuffer::push_back: The ring buffer is full. Data was not written.");

    manager_->ProcessCommandQueue();
    EXPECT_EQ(gain("Gain_A"), 9998.0);
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(7.0));
    manager_->SetParameter("Gain_A", "Gain", new SRDataObject(8.0));
}

TEST_F(ManagerTest, ChangesPushedFromAnotherThreadArriveInOrder)
{
    startStreaming(SRAlgorithmManager::kStrategyQueued);
    std::thread control([this] {
        for (int i = 1; i <= 100; ++i)
            manager_->SetParameter("Gain_B", "Gain", new SRDataObject(static_cast<double>(i)));
    });
    control.join();
    manager_->ProcessCommandQueue();
    EXPECT_EQ(gain("Gain_B"), 100.0);
}

TEST_F(ManagerTest, ParameterNamesListBlocksInIndexOrderWithoutInternalNames)
{
    std::vector<std::pair<std::string, std::string>> names;
    manager_->GetParameterNames(names);
    EXPECT_TRUE(names.empty());

    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    names = {{"kept", "kept"}};
    manager_->GetParameterNames(names);
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"kept", "kept"}, {"Gain_A", "Gain"}, {"Gain_B", "Gain"}}));
}

TEST_F(ManagerTest, ParameterPropertyIsNullOnEveryError)
{
    EXPECT_EQ(manager_->GetParmProperty("Gain_A", "Gain", "Default"), nullptr);
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    EXPECT_EQ(scalarOf(manager_->GetParmProperty("Gain_A", "Gain", "Default")), 1.0);
    EXPECT_EQ(manager_->GetParmProperty("Nope", "Gain", "Default"), nullptr);
    EXPECT_EQ(manager_->GetParmProperty("Gain_A", "Gain", "Nope"), nullptr);
    algorithm().AddNameWithoutBlock("Far", 40, false);
    EXPECT_EQ(manager_->GetParmProperty("Far", "Gain", "Default"), nullptr);
}

TEST_F(ManagerTest, GetParameterOfUnknownParameterThrows)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    EXPECT_EQ(ThrownText([&] { manager_->GetParameter("Gain_A", "Loss"); }),
              "No parameter of name 'Loss' has been registered.");
}

TEST_F(ManagerTest, TransmitterPublicationsReachTheInstalledCallback)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    std::vector<double> received;
    auto callback = [](std::int32_t executionIndex, const char* name, const SRDataObject* value, void* userData) {
        if (executionIndex == 3 && std::string(name) == "Out")
            static_cast<std::vector<double>*>(userData)->push_back(value->Doubles()[0]);
    };
    manager_->SetTransmitterCallback("Gain_B", callback, &received);
    const std::uint8_t* flag = manager_->SetTransmitterForwarding("Gain_B", "Out", 1);
    EXPECT_EQ(*flag, 1);
    manager_->StartStreaming();

    processOneFrame(0.75);
    EXPECT_EQ(received, std::vector<double>{0.75});
    EXPECT_EQ(*manager_->SetTransmitterForwarding("Gain_B", "Out", 256), 0);
    processOneFrame(0.5);
    EXPECT_EQ(received, std::vector<double>{0.75});
}

TEST_F(ManagerTest, NamesOfAlgorithmsAndModesAreAppendedInByteOrder)
{
    std::vector<std::string> algorithms = {"first"};
    manager_->GetAlgorithmNames(algorithms);
    EXPECT_EQ(algorithms, (std::vector<std::string>{"first", "Algo_Test", "Algo_Test_Unbuildable"}));

    std::vector<std::string> modes = {"x", "y"};
    manager_->GetModeNames(modes);
    EXPECT_EQ(modes, (std::vector<std::string>{"x", "y", "Mode_Cut_Stream", "Mode_Ghost_Block", "Mode_Half", "Mode_Missing_Block",
                                               "Mode_Missing_Property_Block", "Mode_Refused_Value", "Mode_Test"}));

    SRAlgorithmManager bare;
    std::vector<std::string> none;
    bare.GetAlgorithmNames(none);
    bare.GetModeNames(none);
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------------------
// Modes.

TEST_F(ManagerTest, ModeSetsItsSettingsAndProperties)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    manager_->SetModeDirect("Mode_Test");
    EXPECT_EQ(gain("Gain_A"), 2.0);
    EXPECT_EQ(gain("Gain_B"), 3.0);
    const SRDataObject* unit = manager_->GetParmProperty("Gain_A", "Gain", "Unit");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(*unit, SRDataObject("dB"));
}

struct ModeFailureCase
{
    const char* name;
    const char* mode;
    const char* text;
    double gainA; // after the failure
    double gainB;
};

void PrintTo(const ModeFailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class ModeFailure : public ManagerTest, public ::testing::WithParamInterface<ModeFailureCase>
{
};

TEST_P(ModeFailure, KeepsTheEntriesBeforeAndPassesTheEntrysErrorOn)
{
    const ModeFailureCase& failure = GetParam();
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    algorithm().AddNameWithoutBlock("Ghost", 5, true); // a name whose block-list entry is empty
    EXPECT_EQ(ThrownText([&] { manager_->SetModeDirect(failure.mode); }), failure.text);
    EXPECT_EQ(gain("Gain_A"), failure.gainA);
    EXPECT_EQ(gain("Gain_B"), failure.gainB);
}

const ModeFailureCase kModeFailures[] = {
    {"BlockMissingAtThirdSetting", "Mode_Missing_Block", "The specified block (Missing) does not exist.", 4.0, 5.0},
    {"ValueRefusedByCallback", "Mode_Refused_Value", testalgorithm::kNegativeGainText, 4.0, 1.0},
    {"BlockMissingAtSecondProperty", "Mode_Missing_Property_Block", "The specified block (Nowhere) does not exist.",
     4.0, 1.0},
    {"EmptyBlockEntryAtSecondSetting", "Mode_Ghost_Block",
     "ERROR: SRAlgorithmManager::SetModeDirect() was unable to get a valid blockinstance to a given blockname stored "
     "with a parameter.",
     4.0, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Texts, ModeFailure, ::testing::ValuesIn(kModeFailures),
                         [](const ::testing::TestParamInfo<ModeFailureCase>& info) { return info.param.name; });

TEST_F(ManagerTest, CutValueStreamInAModeRaisesTheStreamError)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    EXPECT_THROW(manager_->SetModeDirect("Mode_Cut_Stream"), SRSocketException);
    EXPECT_EQ(gain("Gain_A"), 4.0);
    EXPECT_EQ(gain("Gain_B"), 1.0);
}

TEST_F(ManagerTest, UnknownModeChangesNothing)
{
    selectAlgorithm(SRAlgorithmManager::kStrategyDirect);
    EXPECT_EQ(ThrownText([&] { manager_->SetMode("Mode_test"); }), "DEFFB9A3");
    EXPECT_EQ(gain("Gain_A"), 1.0);
}
} // namespace
