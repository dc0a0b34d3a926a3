/*
 * Tests SR473AD97A, which republishes each value written to its value parameter on its transmitter
 * and passes its inputs straight to its outputs, the sign of zero and tiny values included.
 */
#include "TransmitterBlock.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr const char* kValue = "35155862";
constexpr const char* kTransmitter = "AC5D9AA7";

TEST(TransmitterBlock, RepublishesEveryValueWrittenToItsParameter)
{
    ShapedBlockRig<SR473AD97A> rig(1, 1);
    TransmitterLog log;
    log.Listen(rig.block, {kTransmitter});
    rig.block.SetDataParm(kValue, numberList({-23.0, 4.5}));
    rig.block.SetDataParm(kValue, -70.0);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].name, kTransmitter);
    EXPECT_EQ(log.entries[0].values, (std::vector<double>{-23.0, 4.5}));
    EXPECT_EQ(log.entries[1].values, std::vector<double>{-70.0});
}

TEST(TransmitterBlock, PassesItsInputsUnchanged)
{
    ShapedBlockRig<SR473AD97A> rig(3, 3);
    rig.Start();
    // -0.0 compares equal to 0.0, so the sign bit is checked separately.
    EXPECT_EQ(rig.RunFrame({-0.0, 1e-300, -5.0}), (std::vector<double>{-0.0, 1e-300, -5.0}));
    EXPECT_TRUE(std::signbit(rig.block.ReadOutput(0)));
}

TEST(TransmitterBlock, NeedsAsManyOutputsAsInputs)
{
    // One input with two outputs is refused.
    EXPECT_EQ(ThrownText([] { SR473AD97A block(makeRecord(1, 2)); }), "E4C40828");
}
} // namespace
