#include "ThrownText.h"
#include "AlgorithmBase.h"

#include "AlgoBase.h"
#include "BlocksAux.h"
#include "SRAlgorithmManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
class PlainBlock final : public AlgoBase
{
public:
    PlainBlock(const char* classId, const BlockConstructionRecord& record) : AlgoBase(0, 1, 0, 1, false, classId, record)
    {
    }
    const char* GetNotReadyReason() override { return nullptr; }
};

// An algorithm whose blocks the test adds from outside.
class BlockListAlgorithm final : public AlgorithmBase
{
public:
    explicit BlockListAlgorithm(bool glidersAllowed = true) { glidersAllowed_ = glidersAllowed; }

    int Reset() override { return 0; }
    int GetNumInputs() const override { return 0; }
    int GetNumOutputs() const override { return 0; }
    int RunDouble(const double* const*, double* const*, int) override { return 0; }
    int RunFloat(const float* const*, float* const*, int) override { return 0; }

    // A block of this algorithm, with an explicit index (-1: appended) and names.
    PlainBlock& MakeBlock(std::int32_t index, const std::string& instanceName = "", const std::string& baseName = "",
                          const char* classId = "0A0B0C0D")
    {
        blocks_.push_back(std::make_unique<PlainBlock>(classId, constructionRecord_));
        PlainBlock& block = *blocks_.back();
        block.SetExecutionIndex(index);
        block.SetIdentifiers(instanceName, baseName);
        return block;
    }

    std::size_t ListLength() const { return GetBlockList().size(); }

private:
    std::vector<std::unique_ptr<PlainBlock>> blocks_;
};

// ---------------------------------------------------------------------------
// Generated names.

struct NamingCase
{
    const char* name;
    std::vector<std::string> takenNames; // placed before, in this order
    const char* baseName;
    const char* classId;
    const char* expectedName; // "" when the block stays unnamed
    const char* expectedBaseName;
};

void PrintTo(const NamingCase& naming, std::ostream* out)
{
    *out << naming.name;
}

class BlockNaming : public ::testing::TestWithParam<NamingCase>
{
};

TEST_P(BlockNaming, GivesTheFirstFreeNameOfTheStem)
{
    const NamingCase& naming = GetParam();
    BlockListAlgorithm algorithm;
    for (const std::string& taken : naming.takenNames)
        algorithm.AddBlock(&algorithm.MakeBlock(-1, taken, ""));

    PlainBlock& block = algorithm.MakeBlock(-1, "", naming.baseName, naming.classId);
    const bool named = algorithm.NameBlock(block);

    EXPECT_EQ(named, naming.expectedName[0] != '\0');
    EXPECT_STREQ(block.GetInstanceName(), naming.expectedName);
    EXPECT_STREQ(block.GetBaseName(), naming.expectedBaseName);
}

const NamingCase kNamings[] = {
    {"BaseNameAfterTakenFirst", {"X_1"}, "X", "37369A98", "X_2", "X"},
    {"BaseNameSkipsEveryTakenNumber", {"X_1", "X_2", "X_4"}, "X", "37369A98", "X_3", "X"},
    {"BaseNameWithNothingTaken", {}, "X", "37369A98", "X_1", "X"},
    {"ClassIdWithoutBaseName", {}, "", "37369A98", "37369A98_1", "37369A98"},
    {"ClassIdUpToTheFirstComma", {"37369A98_1"}, "", "37369A98,Histogram,v2", "37369A98_2", "37369A98"},
    {"EmptyStemLeavesTheBlockUnnamed", {}, "", ",Histogram", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Stems, BlockNaming, ::testing::ValuesIn(kNamings),
                         [](const ::testing::TestParamInfo<NamingCase>& info) { return info.param.name; });

TEST(AlgorithmBase, AddBlockNamesAnUnnamedBlockAndEntersTheName)
{
    BlockListAlgorithm algorithm;
    algorithm.AddBlock(&algorithm.MakeBlock(-1, "", "Gain"));
    PlainBlock& second = algorithm.MakeBlock(-1, "", "Gain");
    const std::int32_t index = algorithm.AddBlock(&second);

    EXPECT_STREQ(second.GetInstanceName(), "Gain_2");
    EXPECT_EQ(algorithm.GetBlockIndex("Gain_2"), index);
    EXPECT_EQ(algorithm.GetBlockIndex("Gain_1"), 1);
}

// ---------------------------------------------------------------------------
// Placement.

TEST(AlgorithmBase, AppendedBlocksTakeIndicesFromOne)
{
    BlockListAlgorithm algorithm;
    PlainBlock& first = algorithm.MakeBlock(-1, "A");
    PlainBlock& second = algorithm.MakeBlock(-1, "B");
    EXPECT_EQ(algorithm.AddBlock(&first), 1);
    EXPECT_EQ(algorithm.AddBlock(&second), 2);
    EXPECT_EQ(first.GetExecutionIndex(), 1);
    EXPECT_EQ(second.GetExecutionIndex(), 2);
    EXPECT_EQ(algorithm.GetBlockAt(0), nullptr);
    EXPECT_EQ(algorithm.GetBlocks(), (std::vector<AlgoBase*>{&first, &second}));
}

TEST(AlgorithmBase, ExplicitIndexGrowsTheListWithEmptyEntries)
{
    BlockListAlgorithm algorithm;
    PlainBlock& first = algorithm.MakeBlock(1, "A");
    algorithm.AddBlock(&first);
    ASSERT_EQ(algorithm.ListLength(), 2u);

    PlainBlock& far = algorithm.MakeBlock(5, "Far");
    EXPECT_EQ(algorithm.AddBlock(&far), 5);
    EXPECT_EQ(algorithm.ListLength(), 6u);
    for (std::int32_t index = 2; index <= 4; ++index)
        EXPECT_EQ(algorithm.GetBlockAt(index), nullptr) << "index " << index;
    EXPECT_EQ(algorithm.GetBlocks(), (std::vector<AlgoBase*>{&first, &far}));

    // The sample-rate distribution skips the empty entries.
    BlocksAux aux(algorithm.GetBlockList(), algorithm.GetExecutionSequence());
    aux.SetSystemSampleRate(48000.0);
    EXPECT_EQ(first.GetSampleRate(), 48000.0);
    EXPECT_EQ(far.GetSampleRate(), 48000.0);

    // An appended block goes after the explicit one.
    EXPECT_EQ(algorithm.AddBlock(&algorithm.MakeBlock(-1, "Next")), 6);
}

TEST(AlgorithmBase, SecondBlockAtTheSameIndexReplacesTheFirstAndBothNamesStay)
{
    BlockListAlgorithm algorithm;
    PlainBlock& first = algorithm.MakeBlock(3, "First");
    PlainBlock& second = algorithm.MakeBlock(3, "Second");
    algorithm.AddBlock(&first);
    algorithm.AddBlock(&second);

    EXPECT_EQ(algorithm.GetBlockAt(3), &second);
    EXPECT_EQ(algorithm.GetBlockIndex("First"), 3);
    EXPECT_EQ(algorithm.GetBlockIndex("Second"), 3);
    EXPECT_EQ(algorithm.GetBlocks(), (std::vector<AlgoBase*>{&second}));
}

struct RefusedPlacementCase
{
    const char* name;
    std::int32_t index;
};

void PrintTo(const RefusedPlacementCase& placement, std::ostream* out)
{
    *out << placement.name;
}

class RefusedPlacement : public ::testing::TestWithParam<RefusedPlacementCase>
{
};

TEST_P(RefusedPlacement, ChangesNothing)
{
    BlockListAlgorithm algorithm;
    algorithm.AddBlock(&algorithm.MakeBlock(-1, "A"));
    PlainBlock& block = algorithm.MakeBlock(GetParam().index, "", "Gain");

    EXPECT_EQ(ThrownText([&] { algorithm.AddBlock(&block); }),
              "A block can only be placed at execution index -1 (appended) or at 1 and above.");
    EXPECT_STREQ(block.GetInstanceName(), "");
    EXPECT_EQ(block.GetExecutionIndex(), GetParam().index);
    EXPECT_EQ(algorithm.ListLength(), 2u);
}

const RefusedPlacementCase kRefusedPlacements[] = {{"IndexZero", 0}, {"IndexMinusTwo", -2}};

INSTANTIATE_TEST_SUITE_P(Indices, RefusedPlacement, ::testing::ValuesIn(kRefusedPlacements),
                         [](const ::testing::TestParamInfo<RefusedPlacementCase>& info) { return info.param.name; });

TEST(AlgorithmBase, NullBlockIsRefused)
{
    BlockListAlgorithm algorithm;
    EXPECT_EQ(ThrownText([&] { algorithm.AddBlock(nullptr); }), "An AlgoBase pointer must be provided.");
    EXPECT_EQ(algorithm.ListLength(), 1u);
}

// ---------------------------------------------------------------------------
// Lookup.

TEST(AlgorithmBase, UnknownNameIsReportedWithTheName)
{
    BlockListAlgorithm algorithm;
    algorithm.AddBlock(&algorithm.MakeBlock(-1, "A"));
    EXPECT_EQ(ThrownText([&] { algorithm.GetBlockIndex("2C4E5490"); }),
              "The specified block (2C4E5490) does not exist.");
    EXPECT_EQ(ThrownText([&] { algorithm.GetBlockIndex("a"); }), "The specified block (a) does not exist.");
}

TEST(AlgorithmBase, IndexOutsideTheListIsAnOutOfRangeError)
{
    BlockListAlgorithm algorithm;
    for (std::int32_t index : {-1, 1, 100})
    {
        try
        {
            algorithm.GetBlockAt(index);
            ADD_FAILURE() << "index " << index << ": nothing thrown";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "invalid vector subscript");
        }
    }
}

// ---------------------------------------------------------------------------
// Manager link, gliding and the shared record.

TEST(AlgorithmBase, PollsTheCommandQueueOnlyForAQueuingManager)
{
    BlockListAlgorithm algorithm;
    SRAlgorithmManager manager;

    manager.SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyQueued);
    algorithm.SetManager(&manager);
    EXPECT_TRUE(algorithm.IsCommandQueuePolled());
    EXPECT_EQ(algorithm.GetManager(), &manager);

    manager.SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyDirect);
    algorithm.SetManager(&manager);
    EXPECT_FALSE(algorithm.IsCommandQueuePolled());

    manager.SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyQueued);
    algorithm.SetManager(nullptr);
    EXPECT_FALSE(algorithm.IsCommandQueuePolled());
}

TEST(AlgorithmBase, GlidingNeedsBothActiveAndAllowed)
{
    BlockListAlgorithm allowing(true);
    allowing.SetActive(true);
    EXPECT_TRUE(allowing.GetGliderRegistry().IsEnabled());
    allowing.SetActive(false);
    EXPECT_FALSE(allowing.GetGliderRegistry().IsEnabled());

    BlockListAlgorithm forbidding(false);
    forbidding.SetActive(true);
    EXPECT_FALSE(forbidding.GetGliderRegistry().IsEnabled());
}

TEST(AlgorithmBase, BlocksShareTheAlgorithmsUpdatePhaseWord)
{
    // A publication of one block marks the algorithm's word while it runs and
    // leaves it idle afterwards.
    BlockListAlgorithm algorithm;
    EXPECT_EQ(*algorithm.GetUpdatePhaseWord(), 0);
    PlainBlock& block = algorithm.MakeBlock(-1, "A");
    algorithm.AddBlock(&block);
    block.GetTransmitterParms().RegisterTransmitterParm("T");
    std::int32_t seenPhase = -1;
    std::pair<BlockListAlgorithm*, std::int32_t*> context{&algorithm, &seenPhase};
    block.SetTransmitterCallback(
        [](std::int32_t, const char*, const SRDataObject*, void* userData) {
            auto* seen = static_cast<std::pair<BlockListAlgorithm*, std::int32_t*>*>(userData);
            *seen->second = *seen->first->GetUpdatePhaseWord();
        },
        &context);
    block.SetTransmitterForwarding("T", 1);
    const SRDataObject value(1.0);
    block.TransmitParm("T", &value);
    EXPECT_EQ(seenPhase, 2);
    EXPECT_EQ(*algorithm.GetUpdatePhaseWord(), 0);
}
} // namespace
