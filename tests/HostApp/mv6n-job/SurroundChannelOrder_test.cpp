// MivoHost's copy of the plug-in's channel orders, held against the plug-in's own correction DSP
// object (with a recording fake processor): whatever value "Surr. Ch. Order" holds, the members of
// a group placed by the host from that value reach the processor as L R C LFE Ls Rs, and the
// processor's output of each channel comes back in its member's buffer.

#include "SurroundChannelOrder.h"

#include "BKMivoDSP.h"
#include "FakeLoudnessProcessor.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kFrames = 64;

struct OrderValueCase : mivotest::NamedCase
{
    double normalised;           // set on the plug-in's parameter
    SurroundChannelOrder order;  // what the host reads from it
};

class HostChannelOrder : public testing::TestWithParam<OrderValueCase>
{
};

TEST_P(HostChannelOrder, PlacesTheMembersWhereThePlugInLooksForTheirChannels)
{
    const OrderValueCase& c = GetParam();
    FakeProcessorFactory fakes;
    BKMivoDSP dsp(48000.0, 256, fakes.factory());
    dsp.SetChannels(6, 6);
    dsp.SetParameter(kSurroundChannelOrderParameter, c.normalised);
    dsp.BeginAnalysis(48000);
    dsp.SetActive(true);

    // What the VST 2.4 effect's getParameter hands out: the normalised value as a float.
    const ParamDescriptor* descriptor = dsp.GetDescriptor(kSurroundChannelOrderParameter);
    ASSERT_NE(descriptor, nullptr);
    const SurroundChannelOrder order =
        surroundChannelOrderFromNormalised(static_cast<float>(descriptor->normalisedValue));
    EXPECT_EQ(order, c.order);

    // Member m (L R C LFE Ls Rs) holds m + 1; the fake processor negates what it is given.
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (int member = 0; member < 6; ++member) {
        inputs.emplace_back(kFrames, static_cast<float>(member + 1));
        outputs.emplace_back(kFrames, 0.0f);
    }
    for (int member = 0; member < 6; ++member) {
        inputPointers.push_back(inputs[static_cast<std::size_t>(member)].data());
        outputPointers.push_back(outputs[static_cast<std::size_t>(member)].data());
    }
    const HostChannelMap map = hostChannelMap(6, order);
    std::array<float*, 6> hostInputs = arrangeForHost(map, inputPointers.data());
    std::array<float*, 6> hostOutputs = arrangeForHost(map, outputPointers.data());
    dsp.Process(hostInputs.data(), hostOutputs.data(), nullptr, nullptr, kFrames, nullptr, nullptr);

    ASSERT_EQ(fakes.logs.size(), 1u);
    ASSERT_EQ(fakes.last().chunks.size(), 1u);
    EXPECT_EQ(fakes.last().chunks[0].firstSamples, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    for (int member = 0; member < 6; ++member) {
        EXPECT_EQ(outputs[static_cast<std::size_t>(member)], std::vector<float>(kFrames, static_cast<float>(-member - 1)))
            << "member " << member;
    }
}

// The list's positions and the halves between them; values past the ends, which the plug-in takes
// unclamped from its own callers, count as the nearer end.
INSTANTIATE_TEST_SUITE_P(
    Values, HostChannelOrder,
    testing::Values(OrderValueCase{{"Film"}, 0.0, SurroundChannelOrder::Film},
                    OrderValueCase{{"BelowTheFirstHalf"}, 0.2, SurroundChannelOrder::Film},
                    OrderValueCase{{"FirstHalf"}, 0.25, SurroundChannelOrder::SmpteItu},
                    OrderValueCase{{"SmpteItu"}, 0.5, SurroundChannelOrder::SmpteItu},
                    OrderValueCase{{"BelowTheSecondHalf"}, 0.7, SurroundChannelOrder::SmpteItu},
                    OrderValueCase{{"SecondHalf"}, 0.75, SurroundChannelOrder::Dts},
                    OrderValueCase{{"Dts"}, 1.0, SurroundChannelOrder::Dts},
                    OrderValueCase{{"BelowZero"}, -0.5, SurroundChannelOrder::Film},
                    OrderValueCase{{"AboveOne"}, 1.5, SurroundChannelOrder::Dts}),
    mivotest::CaseName());

} // namespace
