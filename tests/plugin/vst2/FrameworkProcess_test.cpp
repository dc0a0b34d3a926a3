// Audio blocks through the framework effect: the host's transport and tempo, and the values the
// DSP object reports changed.
#include "TestVST2Effect.h"
#include "Vst2TestHost.h"

#include "VstOpcodes.h"
#include "VstTimeInfo.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

class FrameworkProcess : public testing::Test {
protected:
    FrameworkProcess()
    {
        auto object = std::make_unique<ReportingDSPObject>();
        reporting = object.get();
        framework = new TestVST2Effect(Vst2TestHost::callback(), std::move(object));
        effect = std::make_unique<Vst2Effect>(framework->getAeffect());
    }

    std::vector<std::vector<float>> block() const { return effect->process({{0.5f, -0.5f, 0.25f}, {0.1f, 0.2f, 0.3f}}, 2); }

    Vst2TestHost host;
    ReportingDSPObject* reporting = nullptr;
    TestVST2Effect* framework = nullptr;
    std::unique_ptr<Vst2Effect> effect;
};

TEST_F(FrameworkProcess, PassesTheBlockThroughTheDSPObject)
{
    EXPECT_EQ(block(), (std::vector<std::vector<float>>{{0.5f, -0.5f, 0.25f}, {0.1f, 0.2f, 0.3f}}));
}

TEST_F(FrameworkProcess, StoresReportedParametersAndMarksEveryReportedValue)
{
    // The DSP object changed Target by itself; its block says so, and a status value changed too.
    framework->Dsp().SetParameterValue(ParamTarget, 0.8f);
    reporting->reported = {ParamTarget, 12};
    framework->Editor()->marks.clear();
    block();
    EXPECT_FLOAT_EQ(framework->GetPrograms().at(0).values.at(ParamTarget), 0.8f);
    EXPECT_EQ(framework->GetPrograms().at(0).values.count(12), 0u);
    EXPECT_EQ(framework->Editor()->marks, (std::vector<int>{ParamTarget, 12}));
}

TEST_F(FrameworkProcess, HasRoomForEveryValueTheDSPObjectCanReport)
{
    EXPECT_EQ(framework->ProcessListSize(), 23u);
    reporting->reported.resize(23);
    std::iota(reporting->reported.begin(), reporting->reported.end(), 0);
    framework->Editor()->marks.clear();
    block();
    EXPECT_EQ(framework->Editor()->marks, reporting->reported);
}

TEST_F(FrameworkProcess, FollowsTheHostsTransportAndTempo)
{
    block(); // no time record: nothing changes
    EXPECT_FALSE(framework->Dsp().IsTransportPlaying());

    host.timeInfo = VstTimeInfo{};
    host.timeInfo->flags = kVstTransportPlaying | kVstTempoValid;
    host.timeInfo->tempo = 90.0;
    block();
    EXPECT_TRUE(framework->Dsp().IsTransportPlaying());
    EXPECT_EQ(reporting->GetTempo(), 90.0);

    // A record without any flag says nothing about the transport, nor about the tempo.
    host.timeInfo->flags = 0;
    host.timeInfo->tempo = 60.0;
    block();
    EXPECT_TRUE(framework->Dsp().IsTransportPlaying());
    EXPECT_EQ(reporting->GetTempo(), 90.0);

    host.timeInfo->flags = kVstTransportChanged;
    block();
    EXPECT_FALSE(framework->Dsp().IsTransportPlaying());

    const auto asked = host.calls(audioMasterGetTime);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0].value, kVstTempoValid);
    EXPECT_EQ(asked[1].value, kVstTransportPlaying);
}

} // namespace
