// Audio and channels of the Mv6n effect outside the analysis and correction passes.
#include "Mv6nTestSupport.h"
#include "NamedCase.h"

#include "VstOpcodes.h"
#include "VstSpeakerArrangement.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// One case per rate: the rate itself and what StatusRateSupported reports for it. The value is 0
// at 88200 Hz and 1 at 48000 Hz.
struct RateCase : mivotest::NamedCase {
    float sampleRateHz;
    float rateSupported; // the status value the rate gives
};

class Mv6nAudio : public testing::TestWithParam<RateCase> {
protected:
    mivotest::Mv6nInHost mv6n;
};

// At a rate the passes do not run at, and at one they do while no pass runs, every channel comes
// out as it went in.
TEST_P(Mv6nAudio, PassesTheInputThroughOutsideAPass)
{
    // Set up as a host does before audio: rate, then block size, then mains on, then start
    // processing.
    mv6n.effect.dispatch(effSetSampleRate, 0, 0, nullptr, GetParam().sampleRateHz);
    mv6n.effect.dispatch(effSetBlockSize, 0, 512);
    mv6n.effect.dispatch(effMainsChanged, 0, 1);
    mv6n.effect.dispatch(effStartProcess);
    // The status has to reflect the rate that was set just before.
    EXPECT_EQ(mv6n.status(StatusRateSupported), GetParam().rateSupported);

    // The fixed seed gives the same noise on every run. Six channels of 512 frames match the block
    // size set above.
    std::mt19937 generator(20);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<std::vector<float>> inputs(6, std::vector<float>(512));
    for (std::vector<float>& channel : inputs)
        for (float& sample : channel)
            sample = noise(generator);
    // Three blocks in a row show that no frames are held back and carried into the next block.
    // Each output must equal its input exactly.
    for (int block = 0; block < 3; ++block)
        EXPECT_EQ(mv6n.effect.process(inputs, 6), inputs) << "block " << block;
    mv6n.effect.dispatch(effStopProcess);
}

INSTANTIATE_TEST_SUITE_P(Rates, Mv6nAudio,
                         testing::Values(RateCase{{"Rate88200"}, 88200.0f, 0.0f},
                                         RateCase{{"Rate48000"}, 48000.0f, 1.0f}),
                         mivotest::CaseName());

// An arrangement of a channel count only; the effect reads no more of it.
VstSpeakerArrangement arrangementOf(VstInt32 channels)
{
    // Zero-initialised, so every field other than the type and channel count stays zero.
    VstSpeakerArrangement arrangement{};
    arrangement.type = kSpeakerArrUserDefined;
    arrangement.numChannels = channels;
    return arrangement;
}

// taken is what the dispatcher returns. channelsAfter is the input channel count once the proposal
// has been made, starting from stereo.
struct ArrangementCase : mivotest::NamedCase {
    VstInt32 inputs;
    VstInt32 outputs;
    VstIntPtr taken;
    float channelsAfter; // the effect's channel count afterwards (from stereo)
};

class Mv6nArrangement : public testing::TestWithParam<ArrangementCase> {
protected:
    // effSetSpeakerArrangement carries the input arrangement's address in the value argument and
    // the output's in the pointer argument.
    VstIntPtr propose(VstInt32 inputs, VstInt32 outputs)
    {
        VstSpeakerArrangement input = arrangementOf(inputs);
        VstSpeakerArrangement output = arrangementOf(outputs);
        return mv6n.effect.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output);
    }

    mivotest::Mv6nInHost mv6n;
};

TEST_P(Mv6nArrangement, TakesTheLargerCountWhenItIsOneTwoOrSix)
{
    // Starting from an accepted stereo setup lets the refused cases show that the count stays at
    // 2.
    ASSERT_EQ(propose(2, 2), 1);
    const ArrangementCase& c = GetParam();
    EXPECT_EQ(propose(c.inputs, c.outputs), c.taken);
    EXPECT_EQ(mv6n.status(StatusInputChannels), c.channelsAfter);
}

// The larger count decides. 6 in and 2 out gives 6. With 2 in and 3 out the larger count is 3,
// which is refused. 0 in and 0 out is refused as well.
INSTANTIATE_TEST_SUITE_P(Arrangements, Mv6nArrangement,
                         testing::Values(ArrangementCase{{"SixInTwoOut"}, 6, 2, 1, 6.0f},
                                         ArrangementCase{{"TwoInSixOut"}, 2, 6, 1, 6.0f},
                                         ArrangementCase{{"Mono"}, 1, 1, 1, 1.0f},
                                         ArrangementCase{{"ThreeRefused"}, 3, 3, 0, 2.0f},
                                         ArrangementCase{{"ThreeOutRefused"}, 2, 3, 0, 2.0f},
                                         ArrangementCase{{"EightRefused"}, 8, 8, 0, 2.0f},
                                         ArrangementCase{{"NoneRefused"}, 0, 0, 0, 2.0f}),
                         mivotest::CaseName());

// Whatever arrangement was proposed, the effect reports 5.1 with six channels for both directions.
// It hands the host pointers to two separate arrangement objects.
TEST(Mv6nArrangements, AreAlwaysFivePointOneForTheHost)
{
    mivotest::Mv6nInHost mv6n;
    VstSpeakerArrangement stereo = arrangementOf(2);
    mv6n.effect.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), &stereo);
    VstSpeakerArrangement* input = nullptr;
    VstSpeakerArrangement* output = nullptr;
    // The host passes the addresses of its own pointers, and the effect fills them in.
    EXPECT_EQ(mv6n.effect.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 1);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_NE(input, output);
    for (const VstSpeakerArrangement* arrangement : {input, output}) {
        EXPECT_EQ(arrangement->type, kSpeakerArr51);
        EXPECT_EQ(arrangement->numChannels, 6);
    }
}

} // namespace
