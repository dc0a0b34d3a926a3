#include "ThrownText.h"
#include "AlgoBase.h"
#include "Glider.h"
#include "GliderRegistry.h"
#include "GliderTable.h"
#include "SRDataObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The run loop steps the gliders every 8 frames and cleans up every 1000.
constexpr std::int32_t kStepIntervalFrames = 8;
constexpr std::int32_t kCleanUpIntervalFrames = 1000;
constexpr double kSampleRateHz = 44100.0;

// A block with four gliders and nothing else; it has "$SampleRate" so that it may register gliders.
class GliderTestBlock : public AlgoBase
{
public:
    explicit GliderTestBlock(const BlockConstructionRecord& record, bool withSampleRateParm = true)
        : AlgoBase(0, 1, 0, 1, false, "6C1DE400", record)
    {
        if (withSampleRateParm)
            EnsureSampleRateParm();
    }
    const char* GetNotReadyReason() override { return nullptr; }

    Glider a;
    Glider b;
    Glider c;
    Glider d;
};

std::unique_ptr<SRDataObject> texts(const std::vector<std::string>& entries)
{
    auto value = std::make_unique<SRDataObject>(static_cast<std::uint64_t>(entries.size()), SRDataTypeString);
    for (std::size_t i = 0; i < entries.size(); ++i)
        value->Strings()[i] = entries[i];
    return value;
}

// (kind name, length, tolerance) as three nested values; tolerance null leaves the third empty.
std::unique_ptr<SRDataObject> nested(const std::string& kindName, double lengthSeconds, const double* tolerance)
{
    auto value = std::make_unique<SRDataObject>(std::uint64_t{3}, SRDataTypeObject);
    value->SetObject(0, new SRDataObject(kindName));
    value->SetObject(1, new SRDataObject(lengthSeconds));
    value->SetObject(2, tolerance != nullptr ? new SRDataObject(*tolerance)
                                             : new SRDataObject(std::uint64_t{0}, SRDataTypeDouble));
    return value;
}

class GliderTest : public ::testing::Test
{
protected:
    GliderTest()
    {
        registry.SetUpdateIntervals(kStepIntervalFrames, kCleanUpIntervalFrames);
        record.numInputs = 1;
        record.numOutputs = 1;
        record.gliderRegistry = &registry;
        block = std::make_unique<GliderTestBlock>(record);
        block->SetLocalSampleRate(kSampleRateHz);
    }

    // Registers block->a as "gain" at value 0 and configures it.
    void registerGain(const std::string& kindName, const std::string& lengthSeconds)
    {
        block->a.SetTarget(0.0, GliderTargetJump);
        block->RegisterGlider("gain", &block->a);
        block->SetDataParm("GLD_gain", texts({kindName, lengthSeconds}));
    }

    void stepTimes(int count)
    {
        for (int i = 0; i < count; ++i)
            registry.Step(0);
    }

    GliderRegistry registry; // outlives the block, as the algorithm's registry outlives its blocks
    BlockConstructionRecord record;
    std::unique_ptr<GliderTestBlock> block;
};

TEST_F(GliderTest, LinearReachesTargetExactlyAfterWholeStepCount)
{
    // 0.05 s at 44100 Hz with a step every 8 frames: 275.625 steps, so the
    // 276th step lands exactly on the target.
    registerGain("Linear", "0.05");
    Glider& g = block->a;
    ASSERT_EQ(g.GetKind(), GliderKindLinear);
    EXPECT_DOUBLE_EQ(g.GetLengthSeconds(), 0.05);
    EXPECT_EQ(g.GetTolerance(), kGliderDefaultTolerance);

    g.SetTarget(1.0, GliderTargetGlide);
    EXPECT_TRUE(g.IsActive());
    EXPECT_EQ(registry.GetActiveCount(), 1);
    EXPECT_EQ(g.GetValue(), 0.0);

    registry.Step(0);
    EXPECT_NEAR(g.GetValue(), 1.0 / 275.625, 1e-15);
    stepTimes(274);
    EXPECT_NEAR(g.GetValue(), 275.0 / 275.625, 1e-12);
    EXPECT_LT(g.GetValue(), 1.0);
    registry.Step(0);
    EXPECT_EQ(g.GetValue(), 1.0);
    stepTimes(10);
    EXPECT_EQ(g.GetValue(), 1.0);

    registry.RemoveFinished();
    EXPECT_FALSE(g.IsActive());
    EXPECT_EQ(registry.GetActiveCount(), 0);
}

TEST_F(GliderTest, Exp1LeavesOneThousandthAfterLengthAndIsSnappedAtCleanUp)
{
    registerGain("Exp1", "0.05");
    Glider& g = block->a;
    g.SetTarget(1.0, GliderTargetGlide);

    stepTimes(275);
    EXPECT_GT(1.0 - g.GetValue(), 0.001);
    registry.Step(0);
    EXPECT_LT(1.0 - g.GetValue(), 0.001);
    EXPECT_GT(1.0 - g.GetValue(), 0.0009);

    // It settles at the target + 1e-7, inside the default tolerance, and stays linked until a clean-up.
    stepTimes(5000);
    EXPECT_NEAR(g.GetValue(), 1.0 + 1e-7, 1e-9);
    EXPECT_TRUE(g.IsActive());
    registry.RemoveFinished();
    EXPECT_FALSE(g.IsActive());
    EXPECT_EQ(g.GetValue(), 1.0);
}

TEST_F(GliderTest, SampleRateChangeRescalesTheGlide)
{
    registerGain("Linear", "0.05");
    block->SetLocalSampleRate(2 * kSampleRateHz); // 551.25 steps
    Glider& g = block->a;
    g.SetTarget(1.0, GliderTargetGlide);
    stepTimes(551);
    EXPECT_LT(g.GetValue(), 1.0);
    registry.Step(0);
    EXPECT_EQ(g.GetValue(), 1.0);
}

struct KindCase
{
    std::string name;
    int checkStep;       // after this many steps ...
    double expectedValue; // ... the value is this (a glide from 0 to 1 over 100 steps)
    double tolerance;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class GliderKindTest : public GliderTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(GliderKindTest, FollowsItsCurveAndEndsOnTheTarget)
{
    const KindCase& k = GetParam();
    // 100 steps of 8 frames at 44100 Hz.
    const double lengthSeconds = 100.0 * kStepIntervalFrames / kSampleRateHz;
    Glider& g = block->a;
    g.SetTarget(0.0, GliderTargetJump);
    block->RegisterGlider("gain", &g);
    block->SetDataParm("GLD_gain", nested(k.name, lengthSeconds, nullptr));
    ASSERT_EQ(g.GetKind(), findGliderKind(k.name));

    g.SetTarget(1.0, GliderTargetGlide);
    double previous = g.GetValue();
    for (int i = 1; i <= 2000; ++i)
    {
        registry.Step(0);
        EXPECT_GE(g.GetValue(), previous) << "step " << i; // every kind rises monotonically
        // Each exponential stage settles 1e-7 above its input: Exp3 ends 3e-7 above the target.
        EXPECT_LE(g.GetValue(), 1.0 + 3.5e-7) << "step " << i;
        previous = g.GetValue();
        if (i == k.checkStep)
        {
            EXPECT_NEAR(g.GetValue(), k.expectedValue, k.tolerance);
        }
    }
    registry.RemoveFinished();
    EXPECT_FALSE(g.IsActive());
    EXPECT_EQ(g.GetValue(), 1.0);
}

// Spline: 3p^2 - 2p^3 at p = 0.25 is 0.15625; Spline2 applies it again: 0.06561279296875.
// Exp1: 0.001 of the distance is left after the length. Exp2 and Exp3: the same
// first-order stage (c = 1 - 0.001^(1/100)) two and three times in series,
// iterated 100 times without the settling offset.
INSTANTIATE_TEST_SUITE_P(Kinds, GliderKindTest,
                         ::testing::Values(KindCase{"Linear", 50, 0.5, 1e-12},
                                           KindCase{"Spline", 25, 0.15625, 1e-12},
                                           KindCase{"Spline2", 25, 0.06561279296875, 1e-12},
                                           KindCase{"Exp1", 100, 0.999, 1e-6},
                                           KindCase{"Exp2", 100, 0.9923254300796991, 1e-6},
                                           KindCase{"Exp3", 100, 0.9698277388511015, 1e-6}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST_F(GliderTest, ZeroLengthJumpsToTheTargetForEveryKind)
{
    for (const char* kindName : {"Linear", "Spline", "Spline2", "Exp1", "Exp2", "Exp3"})
    {
        SCOPED_TRACE(kindName);
        GliderRegistry localRegistry;
        localRegistry.SetUpdateIntervals(kStepIntervalFrames, kCleanUpIntervalFrames);
        BlockConstructionRecord localRecord = record;
        localRecord.gliderRegistry = &localRegistry;
        GliderTestBlock localBlock(localRecord);
        localBlock.SetLocalSampleRate(kSampleRateHz);
        localBlock.RegisterGlider("gain", &localBlock.a);
        localBlock.SetDataParm("GLD_gain", texts({kindName, "0"}));

        localBlock.a.SetTarget(0.75, GliderTargetGlide);
        EXPECT_EQ(localBlock.a.GetValue(), 0.75);
        EXPECT_FALSE(localBlock.a.IsActive());
        for (int i = 0; i < 3; ++i)
            localRegistry.Step(0);
        EXPECT_EQ(localBlock.a.GetValue(), 0.75);
    }
}

TEST_F(GliderTest, UnconfiguredGliderTakesTargetsAtOnce)
{
    // A block that has no sample rate yet cannot configure its gliders: a
    // target must not start a glide on coefficients that do not exist.
    GliderTestBlock rateless(record);
    rateless.RegisterGlider("gain", &rateless.a);
    rateless.a.Configure(GliderKindLinear, 0.05, kGliderDefaultTolerance);
    EXPECT_TRUE(rateless.a.NeedsConfigure());
    rateless.a.SetTarget(0.5, GliderTargetGlide);
    EXPECT_EQ(rateless.a.GetValue(), 0.5);
    EXPECT_FALSE(rateless.a.IsActive());

    rateless.SetLocalSampleRate(kSampleRateHz);
    EXPECT_FALSE(rateless.a.NeedsConfigure());
    rateless.a.SetTarget(1.0, GliderTargetGlide);
    EXPECT_TRUE(rateless.a.IsActive());
    EXPECT_EQ(rateless.a.GetValue(), 0.5);
}

TEST_F(GliderTest, TargetWithinToleranceDoesNotLink)
{
    registerGain("Linear", "0.05");
    block->a.SetTarget(5e-7, GliderTargetGlide);
    EXPECT_FALSE(block->a.IsActive());

    block->SetDataParm("GLD_gain", texts({"Linear", "0.05", "0.01"}));
    EXPECT_EQ(block->a.GetTolerance(), 0.01);
    block->a.SetTarget(0.009, GliderTargetGlide);
    EXPECT_FALSE(block->a.IsActive());
    block->a.SetTarget(0.02, GliderTargetGlide);
    EXPECT_TRUE(block->a.IsActive());
}

TEST_F(GliderTest, TargetModes)
{
    registerGain("Linear", "0.05");
    Glider& g = block->a;

    g.SetTarget(1.0, 2); // neither glide nor jump: ignored while gliding is possible
    EXPECT_EQ(g.GetValue(), 0.0);
    EXPECT_FALSE(g.IsActive());

    g.SetTarget(1.0, GliderTargetGlide);
    registry.Step(0);
    ASSERT_TRUE(g.IsActive());
    g.SetTarget(0.25, GliderTargetJump); // jumps and leaves the active list
    EXPECT_EQ(g.GetValue(), 0.25);
    EXPECT_FALSE(g.IsActive());

    registry.SetEnabled(false); // while not streaming every target takes effect at once
    g.SetTarget(0.5, GliderTargetGlide);
    EXPECT_EQ(g.GetValue(), 0.5);
    EXPECT_FALSE(g.IsActive());
    g.SetTarget(0.75, 2);
    EXPECT_EQ(g.GetValue(), 0.75);
}

TEST_F(GliderTest, ReconfiguringStopsAGlideWhereItStands)
{
    registerGain("Spline", "0.05");
    Glider& g = block->a;
    g.SetTarget(1.0, GliderTargetGlide);
    stepTimes(100);
    const double midway = g.GetValue();
    ASSERT_GT(midway, 0.0);
    ASSERT_LT(midway, 1.0);

    block->SetDataParm("GLD_gain", texts({"Spline", "0.1"}));
    stepTimes(10);
    EXPECT_EQ(g.GetValue(), midway);
    registry.RemoveFinished();
    EXPECT_FALSE(g.IsActive());
    EXPECT_EQ(g.GetValue(), midway);
}

struct ParmCase
{
    std::string name;
    std::function<std::unique_ptr<SRDataObject>()> makeValue;
    std::string expectedError; // "" when accepted
    int expectedKind;
    double expectedLengthSeconds;
    double expectedTolerance;
};

void PrintTo(const ParmCase& c, std::ostream* os)
{
    *os << c.name;
}

class GliderParmTest : public GliderTest, public ::testing::WithParamInterface<ParmCase>
{
};

TEST_P(GliderParmTest, ConfiguresOrRefusesLeavingTheGliderUnchanged)
{
    const ParmCase& p = GetParam();
    registerGain("Exp2", "0.5"); // the settings a refused value must leave in place
    const std::string error = ThrownText([&] { block->SetDataParm("GLD_gain", p.makeValue()); });
    EXPECT_EQ(error, p.expectedError);
    EXPECT_EQ(block->a.GetKind(), p.expectedKind);
    EXPECT_DOUBLE_EQ(block->a.GetLengthSeconds(), p.expectedLengthSeconds);
    EXPECT_DOUBLE_EQ(block->a.GetTolerance(), p.expectedTolerance);
}

const double kCustomTolerance = 1e-3;
const char* const kBadForm = "Must be data object of type (string,double,double), OR type (string with length 3).";

INSTANTIATE_TEST_SUITE_P(
    Values, GliderParmTest,
    ::testing::Values(
        ParmCase{"TwoTexts", [] { return texts({"Linear", "0.05"}); }, "", GliderKindLinear, 0.05, 1e-6},
        ParmCase{"ThreeTexts", [] { return texts({"Spline2", "0.2", "1e-3"}); }, "", GliderKindSpline2, 0.2, 1e-3},
        ParmCase{"Nested", [] { return nested("Exp3", 0.3, &kCustomTolerance); }, "", GliderKindExp3, 0.3, 1e-3},
        ParmCase{"NestedWithoutTolerance", [] { return nested("Step", 0.3, nullptr); }, "", GliderKindStep, 0.3,
                 1e-6},
        ParmCase{"UnknownKind", [] { return texts({"Cubic", "0.05"}); }, "Unknown glider type.", GliderKindExp2,
                 0.5, 1e-6},
        ParmCase{"KindNamesAreCaseSensitive", [] { return texts({"linear", "0.05"}); }, "Unknown glider type.",
                 GliderKindExp2, 0.5, 1e-6},
        ParmCase{"OneText", [] { return texts({"Linear"}); }, kBadForm, GliderKindExp2, 0.5, 1e-6},
        ParmCase{"FourTexts", [] { return texts({"Linear", "1", "1", "1"}); }, kBadForm, GliderKindExp2, 0.5, 1e-6},
        ParmCase{"Number", [] { return std::make_unique<SRDataObject>(0.05); }, kBadForm, GliderKindExp2, 0.5, 1e-6},
        ParmCase{"BlankLengthText", [] { return texts({"Linear", "  "}); }, kBadForm, GliderKindExp2, 0.5, 1e-6},
        ParmCase{"NestedLengthAsText",
                 [] {
                     auto value = nested("Linear", 0.05, nullptr);
                     value->SetObject(1, new SRDataObject("0.05"));
                     return value;
                 },
                 kBadForm, GliderKindExp2, 0.5, 1e-6}),
    [](const ::testing::TestParamInfo<ParmCase>& info) { return info.param.name; });

TEST_F(GliderTest, GliderParameterWithoutGliderIsRefused)
{
    block->RegisterGlider("ghost", nullptr);
    EXPECT_EQ(ThrownText([&] { block->SetDataParm("GLD_ghost", texts({"Linear", "0.05"})); }),
              "No glider named 'ghost' has been registered.");
}

TEST_F(GliderTest, RegistrationErrors)
{
    GliderTestBlock withoutRate(record, false);
    EXPECT_EQ(ThrownText([&] { withoutRate.RegisterGlider("gain", &withoutRate.a); }),
              "A block must register one or more parameter-callbacks BEFORE calling RegisterGlider(...).");

    Glider loose;
    Glider unregisteredMaster;
    EXPECT_EQ(ThrownText([&] { loose.SetGroupMaster(&unregisteredMaster); }),
              "The glider-group master must be Register'ed before using it with SetGroupMaster().");
    EXPECT_EQ(loose.GetGroupMaster(), nullptr);
}

TEST_F(GliderTest, RegistrationPropertiesAndNameEntry)
{
    block->RegisterGlider("gain", &block->a);
    block->RegisterGlider("gain", &block->b); // second glider under the same name; the entry stays a
    EXPECT_EQ(block->GetGliderTable().Find("gain"), &block->a);
    EXPECT_EQ(block->GetGliderTable().GetCount(), 2);
    EXPECT_EQ(block->b.GetName(), "gain");
    EXPECT_EQ(block->GetParmProperty("GLD_gain", "IsGlider")->Doubles()[0], 1.0);
    EXPECT_EQ(block->GetParmProperty("GLD_gain", "UpdateOrder")->Doubles()[0], 10001.0);

    block->RegisterGlider("again", &block->a); // registered again: it moves, it is not linked twice
    EXPECT_EQ(block->GetGliderTable().GetCount(), 2);
    EXPECT_EQ(block->GetGliderTable().Find("again"), &block->a);
    EXPECT_EQ(block->GetGliderTable().Find("gain"), nullptr);
}

TEST_F(GliderTest, ConfiguringTheMasterConfiguresItsGroup)
{
    block->RegisterGlider("gain", &block->a);
    block->RegisterGlider("other", &block->d);
    block->b.SetGroupMaster(&block->a);
    block->c.SetGroupMaster(&block->b); // joins b's root, a
    EXPECT_EQ(block->a.GetGroupMaster(), &block->a);
    EXPECT_EQ(block->c.GetGroupMaster(), &block->a);
    EXPECT_EQ(block->c.GetName(), "gain");

    // All glider parameters of a block share one callback, which runs once every one of them has a value.
    block->SetDataParm("GLD_other", texts({"Step", "0"}));
    block->SetDataParm("GLD_gain", texts({"Exp1", "0.25"}));
    for (Glider* g : {&block->a, &block->b, &block->c})
        EXPECT_EQ(g->GetKind(), GliderKindExp1);
    EXPECT_EQ(block->d.GetKind(), GliderKindStep);
}

// Four gliders registered separately, then linked in the order a, b, c, d.
class GliderBudgetTest : public GliderTest
{
protected:
    void setUp(bool grouped)
    {
        const char* names[] = {"a", "b", "c", "d"};
        Glider* gliders[] = {&block->a, &block->b, &block->c, &block->d};
        block->RegisterGlider("a", &block->a);
        for (int i = 0; i < 4; ++i)
        {
            if (i > 0 && grouped)
                gliders[i]->SetGroupMaster(&block->a);
            else if (i > 0)
                block->RegisterGlider(names[i], gliders[i]);
            gliders[i]->Configure(GliderKindLinear, 0.05, kGliderDefaultTolerance);
        }
        for (Glider* g : gliders)
            g->SetTarget(1.0, GliderTargetGlide);
    }
    bool moved(const Glider& g) const { return g.GetValue() > 0.0; }
};

TEST_F(GliderBudgetTest, BudgetNeverSplitsAGroup)
{
    setUp(true);
    registry.Step(2);
    for (Glider* g : {&block->a, &block->b, &block->c, &block->d})
        EXPECT_TRUE(moved(*g));
    // The whole list was stepped: the next call starts at a again.
    registry.Step(1);
    EXPECT_NEAR(block->a.GetValue(), 2.0 / 275.625, 1e-15);
}

TEST_F(GliderBudgetTest, BudgetContinuesWhereThePreviousCallStopped)
{
    setUp(false);
    registry.Step(2);
    EXPECT_TRUE(moved(block->a));
    EXPECT_TRUE(moved(block->b));
    EXPECT_FALSE(moved(block->c));
    EXPECT_FALSE(moved(block->d));

    registry.Step(3); // c, d, then a again
    EXPECT_TRUE(moved(block->c));
    EXPECT_TRUE(moved(block->d));
    EXPECT_NEAR(block->a.GetValue(), 2.0 / 275.625, 1e-15);
    EXPECT_NEAR(block->b.GetValue(), 1.0 / 275.625, 1e-15);
}

TEST_F(GliderTest, AdvanceFrameStepsEveryIntervalAndCleansUp)
{
    registerGain("Linear", "0.05");
    block->a.SetTarget(1.0, GliderTargetGlide);
    // From the interval reset the countdown runs out on frames 0, 7, 15, 23, ...:
    // 11 steps in the first 80 frames.
    int steps = 0;
    double previous = 0.0;
    for (int frame = 0; frame < 8 * 10; ++frame)
    {
        registry.AdvanceFrame();
        if (block->a.GetValue() != previous)
            ++steps;
        previous = block->a.GetValue();
    }
    EXPECT_EQ(steps, 11);
    for (int frame = 0; frame < 2 * kCleanUpIntervalFrames + 8 * 276; ++frame)
        registry.AdvanceFrame();
    EXPECT_FALSE(block->a.IsActive());
    EXPECT_EQ(block->a.GetValue(), 1.0);
}

TEST_F(GliderTest, IntervalsOfZeroFramesKeepTheCountdownsBounded)
{
    registry.SetUpdateIntervals(0, 0);
    registerGain("Linear", "0.05");
    block->a.SetTarget(1.0, GliderTargetGlide);
    for (int frame = 0; frame < 100; ++frame)
        registry.AdvanceFrame();
    // No step fits in an interval of 0 frames, so the glider lands at once and is cleaned up.
    EXPECT_EQ(block->a.GetValue(), 1.0);
    EXPECT_FALSE(block->a.IsActive());
    EXPECT_EQ(registry.GetStepCountdown(), 0);
    EXPECT_EQ(registry.GetCleanUpCountdown(), 0);
}

TEST_F(GliderTest, DestroyedGliderLeavesListsAndGroup)
{
    auto master = std::make_unique<Glider>();
    block->RegisterGlider("gain", master.get());
    block->b.SetGroupMaster(master.get());
    block->SetDataParm("GLD_gain", texts({"Linear", "0.05"}));
    master->SetTarget(1.0, GliderTargetGlide);
    block->b.SetTarget(1.0, GliderTargetGlide);
    ASSERT_EQ(registry.GetActiveCount(), 2);

    master.reset();
    EXPECT_EQ(registry.GetActiveCount(), 1);
    EXPECT_EQ(block->b.GetGroupMaster(), nullptr);
    EXPECT_EQ(block->GetGliderTable().Find("gain"), nullptr);
    EXPECT_EQ(block->GetGliderTable().GetCount(), 1);
    registry.Step(2);
    block->b.SetTarget(0.0, GliderTargetJump);
    EXPECT_EQ(registry.GetActiveCount(), 0);
}

// A second block: in the same algorithm (the fixture's registry) or, given its
// own registry, in another one.
class SecondBlock
{
public:
    SecondBlock(BlockConstructionRecord record, GliderRegistry& registry)
    {
        record.gliderRegistry = &registry;
        block = std::make_unique<GliderTestBlock>(record);
        block->SetLocalSampleRate(kSampleRateHz);
    }
    std::unique_ptr<GliderTestBlock> block;
};

TEST_F(GliderTest, DestroyedMasterReleasesMembersInEveryTable)
{
    SecondBlock other(record, registry);
    auto master = std::make_unique<Glider>();
    block->RegisterGlider("gain", master.get());
    block->b.SetGroupMaster(master.get());
    auto shortLived = std::make_unique<Glider>();
    other.block->RegisterGlider("trim", &other.block->a);
    other.block->RegisterGlider("spare", shortLived.get());
    other.block->a.SetGroupMaster(master.get()); // a member listed in another block's table
    shortLived->SetGroupMaster(master.get());
    other.block->SetDataParm("GLD_trim", texts({"Linear", "0.05"}));
    other.block->SetDataParm("GLD_spare", texts({"Linear", "0.05"}));
    ASSERT_EQ(other.block->a.GetGroupMaster(), master.get());

    shortLived.reset(); // a member that goes first leaves the master's group
    master.reset();
    EXPECT_EQ(block->b.GetGroupMaster(), nullptr);
    EXPECT_EQ(other.block->a.GetGroupMaster(), nullptr);

    // Used to reach the freed master while linking.
    other.block->a.SetTarget(1.0, GliderTargetGlide);
    EXPECT_EQ(registry.GetActiveCount(), 1);
    stepTimes(276);
    EXPECT_EQ(other.block->a.GetValue(), 1.0);
}

TEST_F(GliderTest, MasterOutlivingItsTableStillReleasesItsMembers)
{
    auto master = std::make_unique<Glider>();
    {
        SecondBlock other(record, registry);
        other.block->RegisterGlider("gain", master.get());
        block->RegisterGlider("trim", &block->a);
        block->a.SetGroupMaster(master.get());
    } // the master's table is gone, the master is not
    EXPECT_EQ(master->GetOwnerTable(), nullptr);
    master.reset();
    EXPECT_EQ(block->a.GetGroupMaster(), nullptr);
}

TEST_F(GliderTest, GliderMovedToAnotherAlgorithmLeavesTheOldActiveList)
{
    registerGain("Linear", "0.05");
    block->a.SetTarget(1.0, GliderTargetGlide);
    registry.Step(0);
    ASSERT_EQ(registry.GetActiveCount(), 1);

    GliderRegistry otherRegistry;
    otherRegistry.SetUpdateIntervals(kStepIntervalFrames, kCleanUpIntervalFrames);
    SecondBlock other(record, otherRegistry);
    other.block->RegisterGlider("moved", &block->a);

    EXPECT_EQ(registry.GetActiveCount(), 0);
    registry.Step(0); // no longer this registry's glider
    EXPECT_NEAR(block->a.GetValue(), 1.0 / 275.625, 1e-15);
    // The glide goes on in the registry that now holds it.
    EXPECT_EQ(otherRegistry.GetActiveCount(), 1);
    for (int i = 0; i < 275; ++i)
        otherRegistry.Step(0);
    EXPECT_EQ(block->a.GetValue(), 1.0);
    otherRegistry.RemoveFinished();
    EXPECT_EQ(otherRegistry.GetActiveCount(), 0);
}

TEST_F(GliderTest, GroupSpreadOverTwoAlgorithmsKeepsEachActiveListToItself)
{
    GliderRegistry otherRegistry;
    otherRegistry.SetUpdateIntervals(kStepIntervalFrames, kCleanUpIntervalFrames);
    SecondBlock other(record, otherRegistry);
    block->RegisterGlider("gain", &block->a);
    block->b.SetGroupMaster(&block->a);
    other.block->RegisterGlider("trim", &other.block->a);
    other.block->a.SetGroupMaster(&block->a);
    block->SetDataParm("GLD_gain", texts({"Linear", "0.05"}));
    other.block->SetDataParm("GLD_trim", texts({"Linear", "0.05"}));

    block->a.SetTarget(1.0, GliderTargetGlide);
    other.block->a.SetTarget(1.0, GliderTargetGlide); // its group's last member is in the other list
    block->b.SetTarget(1.0, GliderTargetGlide);
    EXPECT_EQ(registry.GetActiveCount(), 2);
    EXPECT_EQ(otherRegistry.GetActiveCount(), 1);

    registry.Step(0);
    EXPECT_NEAR(block->b.GetValue(), 1.0 / 275.625, 1e-15);
    EXPECT_EQ(other.block->a.GetValue(), 0.0);
    otherRegistry.Step(0);
    EXPECT_NEAR(other.block->a.GetValue(), 1.0 / 275.625, 1e-15);

    other.block->a.SetTarget(0.0, GliderTargetJump);
    block->a.SetTarget(0.0, GliderTargetJump);
    block->b.SetTarget(0.0, GliderTargetJump);
    EXPECT_EQ(registry.GetActiveCount(), 0);
    EXPECT_EQ(otherRegistry.GetActiveCount(), 0);
}

TEST_F(GliderTest, StepWaitsForNoOneAndSkipsWhileATargetIsBeingSet)
{
    registerGain("Linear", "0.05");
    block->a.SetTarget(1.0, GliderTargetGlide);

    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread setter([&] {
        std::lock_guard<std::recursive_mutex> lock(registry.GetMutex());
        locked = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!locked)
        std::this_thread::yield();
    registry.Step(0);
    registry.RemoveFinished();
    EXPECT_EQ(block->a.GetValue(), 0.0);
    release = true;
    setter.join();

    registry.Step(0);
    EXPECT_NEAR(block->a.GetValue(), 1.0 / 275.625, 1e-15);
}

TEST_F(GliderTest, TargetsFromAnotherThreadKeepTheActiveListIntact)
{
    registerGain("Linear", "0.01");
    block->RegisterGlider("b", &block->b);
    block->SetDataParm("GLD_b", texts({"Exp1", "0.01"}));

    std::atomic<bool> done{false};
    std::thread setter([&] {
        std::mt19937 random(1234);
        std::uniform_real_distribution<double> target(0.0, 1.0);
        for (int i = 0; i < 20000; ++i)
        {
            block->a.SetTarget(target(random), i % 7 == 0 ? GliderTargetJump : GliderTargetGlide);
            block->b.SetTarget(target(random), GliderTargetGlide);
        }
        done = true;
    });
    while (!done)
    {
        registry.AdvanceFrame();
        registry.RemoveFinished();
    }
    setter.join();

    const int active = (block->a.IsActive() ? 1 : 0) + (block->b.IsActive() ? 1 : 0);
    EXPECT_EQ(registry.GetActiveCount(), active);
    for (int i = 0; i < 100000 && registry.GetActiveCount() > 0; ++i)
        registry.AdvanceFrame();
    EXPECT_EQ(registry.GetActiveCount(), 0);
    EXPECT_EQ(block->a.GetValue(), block->a.GetTarget());
    EXPECT_EQ(block->b.GetValue(), block->b.GetTarget());
}
// A registry with one gain gliding from 0 to 1, set up as GliderTest does.
struct GlidingGain
{
    GlidingGain(std::int32_t stepIntervalFrames, std::int32_t cleanUpIntervalFrames)
    {
        registry.SetUpdateIntervals(stepIntervalFrames, cleanUpIntervalFrames);
        record.numInputs = 1;
        record.numOutputs = 1;
        record.gliderRegistry = &registry;
        block = std::make_unique<GliderTestBlock>(record);
        block->SetLocalSampleRate(kSampleRateHz);
        block->a.SetTarget(0.0, GliderTargetJump);
        block->RegisterGlider("gain", &block->a);
        block->SetDataParm("GLD_gain", texts({"Linear", "0.05"}));
        block->a.SetTarget(1.0, GliderTargetGlide);
    }

    GliderRegistry registry;
    BlockConstructionRecord record;
    std::unique_ptr<GliderTestBlock> block;
};

TEST(GliderRegistryFrames, AdvanceFramesEqualsThatManyAdvanceFrameCalls)
{
    const std::pair<std::int32_t, std::int32_t> intervals[] = {{8, 1000}, {0, 0}, {1, 3}, {8, 1}};
    for (const auto& [stepInterval, cleanUpInterval] : intervals)
    {
        GlidingGain perFrame(stepInterval, cleanUpInterval);
        GlidingGain inRuns(stepInterval, cleanUpInterval);
        for (int frames : {1, 7, 8, 13, 64, 999, 3, 0, 2500, 64})
        {
            for (int frame = 0; frame < frames; ++frame)
                perFrame.registry.AdvanceFrame();
            inRuns.registry.AdvanceFrames(frames);
            EXPECT_EQ(inRuns.block->a.GetValue(), perFrame.block->a.GetValue()) << stepInterval << " " << frames;
            EXPECT_EQ(inRuns.registry.GetStepCountdown(), perFrame.registry.GetStepCountdown());
            EXPECT_EQ(inRuns.registry.GetCleanUpCountdown(), perFrame.registry.GetCleanUpCountdown());
            EXPECT_EQ(inRuns.registry.GetActiveCount(), perFrame.registry.GetActiveCount());
        }
    }
}
// With nothing gliding, runs of frames only move the countdowns: from any
// start (0, below 0, above the interval) and with every kind of interval.
TEST(GliderRegistryFrames, IdleAdvanceFramesEqualsThatManyAdvanceFrameCalls)
{
    const std::pair<std::int32_t, std::int32_t> intervals[] = {{8, 1000}, {1, 1}, {3, 7}, {0, 5}, {8, 0}};
    for (const auto& [stepInterval, cleanUpInterval] : intervals)
    {
        for (const std::int32_t start : {0, 1, 5, 20, -3})
        {
            GliderRegistry perFrame;
            GliderRegistry inRuns;
            for (GliderRegistry* registry : {&perFrame, &inRuns})
            {
                registry->SetUpdateIntervals(stepInterval, cleanUpInterval);
                registry->SetStepCountdown(start);
                registry->SetCleanUpCountdown(start + 2);
            }
            for (int frames : {1, 7, 8, 13, 0, 1000, 999, 3, 100003})
            {
                for (int frame = 0; frame < frames; ++frame)
                    perFrame.AdvanceFrame();
                inRuns.AdvanceFrames(frames);
                SCOPED_TRACE(::testing::Message() << stepInterval << "/" << cleanUpInterval << " from " << start
                                                  << " after " << frames);
                EXPECT_EQ(inRuns.GetStepCountdown(), perFrame.GetStepCountdown());
                EXPECT_EQ(inRuns.GetCleanUpCountdown(), perFrame.GetCleanUpCountdown());
            }
        }
    }
}
} // namespace
