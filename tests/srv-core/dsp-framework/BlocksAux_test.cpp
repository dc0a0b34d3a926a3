#include "BlocksAux.h"

#include "AlgoBase.h"
#include "ProbeBlock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Three blocks placed at 1, 2 and 4 of a list whose entries 0 and 3 are
// empty, the way an algorithm keeps them; "second" runs at half rate.
class BlocksAuxTest : public testing::Test
{
protected:
    BlocksAuxTest()
    {
        Place(first, 1, "first");
        Place(second, 2, "second");
        Place(third, 4, "third");
        second.SetExecutionRate(0.5, "none");
        blocks = {nullptr, &first, &second, nullptr, &third};
        sequence = {4, 1, 2};
    }

    static void Place(AlgoBase& block, std::int32_t index, const char* name)
    {
        block.SetExecutionIndex(index);
        block.SetIdentifiers(name, "");
    }

    void RunStartPasses()
    {
        aux.PrepareBlocks();
        aux.ConfirmSampleRates();
        aux.CheckBlocksReady(0);
        aux.StartBlocks();
    }

    std::vector<std::int32_t> States() const { return {first.GetState(), second.GetState(), third.GetState()}; }

    ProbeBlock first{MakeRecord(0, 1)};
    ProbeBlock second{MakeRecord(1, 1)};
    ProbeBlock third{MakeRecord(1, 2)};
    std::vector<AlgoBase*> blocks;
    std::vector<std::int32_t> sequence;
    BlocksAux aux{blocks, sequence};
};

TEST_F(BlocksAuxTest, SystemSampleRateGoesToEveryBlockTimesItsRate)
{
    aux.SetSystemSampleRate(48000.0);
    EXPECT_EQ(first.GetSampleRate(), 48000.0);
    EXPECT_EQ(second.GetSampleRate(), 24000.0);
    EXPECT_EQ(third.GetSampleRate(), 48000.0);
}

TEST_F(BlocksAuxTest, InvalidSystemSampleRateChangesNothing)
{
    for (double rate : {0.0, -48000.0})
    {
        EXPECT_EQ(ThrownText([&] { aux.SetSystemSampleRate(rate); }), "Invalid sample-rate.");
    }
    EXPECT_EQ(first.GetSampleRate(), -1.0);
    EXPECT_FALSE(first.HasDataParm("$SampleRate"));
}

TEST_F(BlocksAuxTest, StartPassesTakeEveryBlockToStartedInSequenceOrder)
{
    aux.SetSystemSampleRate(48000.0);
    third.WriteOutput(1, 9.0);
    RunStartPasses();
    EXPECT_EQ(States(), (std::vector<std::int32_t>{6, 6, 6}));
    EXPECT_EQ(third.ReadOutput(1), 0.0); // cleared before Start
    EXPECT_EQ(first.calls, (std::vector<std::string>{"SampleRate 48000", "Prepare", "Start"}));

    aux.StopBlocks();
    EXPECT_EQ(States(), (std::vector<std::int32_t>{7, 7, 7}));
    EXPECT_EQ(first.calls.back(), "Stop");
}

TEST_F(BlocksAuxTest, StartingStartedBlocksPreparesAndRestartsThem)
{
    aux.SetSystemSampleRate(48000.0);
    RunStartPasses();
    first.WriteOutput(0, 1.0);
    RunStartPasses();
    EXPECT_EQ(first.calls,
              (std::vector<std::string>{"SampleRate 48000", "Prepare", "Start", "Prepare", "Start"}));
    EXPECT_EQ(first.ReadOutput(0), 0.0);
}

TEST_F(BlocksAuxTest, StopLeavesBlocksThatAreNotStartedAlone)
{
    aux.SetSystemSampleRate(48000.0);
    aux.PrepareBlocks();
    aux.StopBlocks();
    EXPECT_EQ(States(), (std::vector<std::int32_t>{3, 3, 3}));
}

TEST_F(BlocksAuxTest, PrepareNeedsASequenceAndASampleRate)
{
    sequence.clear();
    EXPECT_EQ(ThrownText([&] { aux.PrepareBlocks(); }), "A non-empty execution-sequence must first be set.");
    sequence = {1, 2};
    EXPECT_EQ(ThrownText([&] { aux.PrepareBlocks(); }),
              "Block first's infrastructure is not ready (did you set the samplerate?)");
}

TEST_F(BlocksAuxTest, ConfirmNeedsEveryBlockPrepared)
{
    aux.SetSystemSampleRate(48000.0);
    sequence = {1};
    aux.PrepareBlocks();
    sequence = {1, 2};
    EXPECT_EQ(ThrownText([&] { aux.ConfirmSampleRates(); }),
              "One or more blocks are not ready to run (did you use the Prepare command?)");
    EXPECT_EQ(first.GetState(), BlockStatePrepared);
}

TEST_F(BlocksAuxTest, ConfirmRefusesABlockWhoseRateCallbackHasNotRun)
{
    aux.SetSystemSampleRate(48000.0);
    second.refusedSampleRateHz = 22050.0;
    EXPECT_EQ(ThrownText([&] { aux.SetSystemSampleRate(44100.0); }), "sample rate refused");
    // The pass stopped at the refusing block: the first kept its new rate.
    EXPECT_EQ(first.GetSampleRate(), 44100.0);
    EXPECT_EQ(second.GetSampleRate(), 24000.0);
    EXPECT_EQ(third.GetSampleRate(), 48000.0);

    aux.PrepareBlocks();
    EXPECT_EQ(ThrownText([&] { aux.ConfirmSampleRates(); }),
              "The samplerate-callback of block second has not yet executed; local fs = 24000 Hz");
}

TEST_F(BlocksAuxTest, BlockNamedTwiceIsConfirmedOnce)
{
    aux.SetSystemSampleRate(48000.0);
    sequence = {1, 2, 1};
    aux.PrepareBlocks();
    aux.ConfirmSampleRates();
    EXPECT_EQ(first.GetState(), BlockStateSampleRateConfirmed);
}

TEST_F(BlocksAuxTest, ReadinessNamesTheBlockAndItsReason)
{
    aux.SetSystemSampleRate(48000.0);
    aux.PrepareBlocks();
    aux.ConfirmSampleRates();
    second.notReadyReason = "The mapping type must be set.";
    EXPECT_EQ(ThrownText([&] { aux.CheckBlocksReady(0); }),
              "Block second is not ready because: The mapping type must be set.");
    EXPECT_EQ(third.GetState(), BlockStateReady); // visited before the failure
    EXPECT_EQ(first.GetState(), BlockStateReady);

    second.notReadyReason = nullptr;
    EXPECT_EQ(ThrownText([&] { aux.CheckBlocksReady(64); }),
              "Chunk-size of block second does not match system's chunk-size (64)");
    aux.CheckBlocksReady(1);
    EXPECT_EQ(second.GetState(), BlockStateReady);
}

TEST_F(BlocksAuxTest, SequenceIndexOutsideTheListOrOnAnEmptyEntryIsRefused)
{
    aux.SetSystemSampleRate(48000.0);
    for (const std::vector<std::int32_t>& bad : {std::vector<std::int32_t>{1, 5}, {3}, {0}, {-1}})
    {
        sequence = bad;
        try
        {
            aux.PrepareBlocks();
            ADD_FAILURE() << "no failure";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "invalid vector subscript");
        }
    }
    EXPECT_EQ(first.GetState(), BlockStateConstructed);
}
} // namespace
