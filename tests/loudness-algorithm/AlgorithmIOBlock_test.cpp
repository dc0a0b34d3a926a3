/*
 * Tests SRE4B035B0 on a rig wired as in the loudness graph. Descriptor values go in on 17 inputs
 * and land in a frame that the run loop reads through DescriptorOutputFrame. Host values staged in
 * HostInputFrame come out on the 6 outputs. The tests cover the initial values of the descriptor
 * frame, the frame count that sizes the buffers, and how the cursors wrap after that many
 * executions.
 */
#include "AlgorithmIOBlock.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFrameCount = "16E213D0";
constexpr const char* kInitialValues = "E28E4FAB";

// As in the loudness graph: 17 descriptor values in, 6 host channels out.
class AlgorithmIOTest : public ::testing::Test
{
protected:
    ShapedBlockRig<SRE4B035B0> rig{17, 6};
    SRE4B035B0& io = rig.block;

    // Copies the descriptor frame the run loop would read next, GetDescriptorCount values long.
    std::vector<double> descriptors() const
    {
        return std::vector<double>(io.DescriptorOutputFrame(), io.DescriptorOutputFrame() + io.GetDescriptorCount());
    }
    // Writes base, base + 1, and so on into the host frame; the next execution hands them to the
    // outputs.
    void stageHost(double base)
    {
        for (std::int32_t c = 0; c < io.GetHostChannelCount(); ++c)
            io.HostInputFrame()[c] = base + c;
    }
    // One execution with descriptor value base + j on input j.
    std::vector<double> execute(double base)
    {
        std::vector<double> inputs(17);
        for (std::size_t j = 0; j < inputs.size(); ++j)
            inputs[j] = base + static_cast<double>(j);
        return rig.RunFrame(inputs);
    }
};

TEST_F(AlgorithmIOTest, InitialValuesAreWhatTheRunLoopReadsRightAfterStart)
{
    // Sixteen levels of -120 and a last value of 0 make the 17 values the descriptor count asks
    // for.
    std::vector<double> initial(16, -120.0);
    initial.push_back(0.0);
    io.SetDataParm(kInitialValues, numberList(initial));
    rig.Start();
    EXPECT_EQ(descriptors(), initial);

    stageHost(0.5);
    // With a frame count of 1, the frame just written is the one read next, so the descriptors
    // then hold 100 to 116.
    const std::vector<double> outputs = execute(100.0);
    EXPECT_EQ(outputs, (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5}));
    EXPECT_EQ(descriptors()[0], 100.0);
    EXPECT_EQ(descriptors()[16], 116.0);
}

TEST_F(AlgorithmIOTest, WithoutInitialValuesTheStagingStartsAtZero)
{
    rig.Start();
    EXPECT_EQ(descriptors(), std::vector<double>(17, 0.0));
    // The outputs come from the host frame, where nothing was staged, so all six are 0.
    EXPECT_EQ(execute(1.0), std::vector<double>(6, 0.0));
}

TEST_F(AlgorithmIOTest, InitialValuesOfTheWrongShapeStopTheStart)
{
    // Sixteen values, one short: the setter takes them, and only the readiness check at Start
    // refuses them.
    io.SetDataParm(kInitialValues, numberList(std::vector<double>(16, -120.0))); // accepted when set
    EXPECT_EQ(ThrownText([&] { rig.Start(); }),
              "Block under-test is not ready because: Invalid InitOutputValue value.");
    // A single text value sets the same not-ready reason, and 17 numbers clear it.
    io.SetDataParm(kInitialValues, "-120");
    EXPECT_STREQ(io.GetNotReadyReason(), "Invalid InitOutputValue value.");
    io.SetDataParm(kInitialValues, numberList(std::vector<double>(17, -120.0)));
    EXPECT_EQ(io.GetNotReadyReason(), nullptr);
}

TEST_F(AlgorithmIOTest, FrameCountIsTruncatedAndRefusedOutsideItsRange)
{
    EXPECT_EQ(io.GetFrameCount(), 1);
    // 2.9 becomes 2, cut toward zero.
    io.SetDataParm(kFrameCount, 2.9);
    EXPECT_EQ(io.GetFrameCount(), 2);
    // Values below 1, NaN, infinity and 1e12 are each refused, as is text, and the count stays 2.
    for (double bad : {0.5, 0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), 1e12,
                       std::numeric_limits<double>::infinity()})
        EXPECT_EQ(ThrownText([&] { io.SetDataParm(kFrameCount, bad); }), "929DE043") << bad;
    EXPECT_EQ(ThrownText([&] { io.SetDataParm(kFrameCount, "3"); }), "929DE043");
    EXPECT_EQ(io.GetFrameCount(), 2);
}

TEST_F(AlgorithmIOTest, FrameCountCannotChangeWhileStarted)
{
    rig.Start();
    // While the block is started the count cannot change; after Stop it can.
    EXPECT_EQ(ThrownText([&] { io.SetDataParm(kFrameCount, 2.0); }), "11AB52CE");
    EXPECT_EQ(io.GetFrameCount(), 1);
    rig.Stop();
    io.SetDataParm(kFrameCount, 2.0);
    EXPECT_EQ(io.GetFrameCount(), 2);
}

TEST_F(AlgorithmIOTest, TheCurrentFrameCountAgainKeepsTheBuffers)
{
    io.SetDataParm(kFrameCount, 3.0);
    const double* before = io.HostInputFrame();
    stageHost(7.0);
    // Setting the same count again leaves the buffers where they are, so the staged value 7 + 5
    // survives.
    io.SetDataParm(kFrameCount, 3.0);
    EXPECT_EQ(io.HostInputFrame(), before);
    EXPECT_EQ(io.HostInputFrame()[5], 12.0);
}

TEST_F(AlgorithmIOTest, CursorsWrapAfterFrameCountExecutions)
{
    io.SetDataParm(kFrameCount, 3.0);
    rig.Start();
    for (int k = 0; k < 7; ++k)
    {
        // The run loop reads the frame the coming execution overwrites: the one
        // stored three executions ago (0 before the first wrap).
        const double oldest = k < 3 ? 0.0 : 100.0 * (k - 3);
        // For example, at k = 4 the frame read holds the 100 written at k = 1.
        EXPECT_EQ(descriptors()[0], oldest) << "execution " << k;
        stageHost(10.0 * k);
        EXPECT_EQ(execute(100.0 * k)[0], 10.0 * k) << "execution " << k;
        // The counter runs through 1 to 3: it is 2 after the first execution and 1 after the
        // third.
        EXPECT_EQ(io.GetFrameCounter(), (k + 1) % 3 + 1) << "execution " << k;
    }
}
} // namespace
