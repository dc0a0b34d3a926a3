#include "DataParmRegistry.h"

#include "AlgoBase.h"
#include "DataParmFunctor.h"
#include "ProbeBlock.h"
#include "UpdatePhase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
std::string Describe(const DataParm& parm, const SRDataObject& value)
{
    if (value.GetType() == SRDataTypeDouble && value.GetElementCount() > 0)
    {
        return parm.GetName() + "=" + std::to_string(static_cast<int>(value.Doubles()[0]));
    }
    return parm.GetName() + "=?";
}

// A block whose callbacks log what they receive. "A7" and "B1" each have a
// callback, "P1" and "P2" share one, "C" has none, "Filter" waits for the
// sample rate. Its update-phase word is the test's.
class LoggingBlock : public ProbeBlock
{
public:
    LoggingBlock() : ProbeBlock(MakeRecord(1, 1, 1, &phaseWord))
    {
        DataParmRegistry& registry = GetDataParmRegistry();
        registry.RegisterDataParm("B1", std::make_unique<DataParm>("B1", &b1Value, DataParmElementBinding(&b1Doubles),
                                                                   MakeDataParmFunctor(this, &LoggingBlock::OnB)));
        EnsureSampleRateParm();
        registry.RegisterDataParm("A7", std::make_unique<DataParm>("A7", nullptr, DataParmElementBinding(),
                                                                   MakeDataParmFunctor(this, &LoggingBlock::OnA)));
        registry.RegisterDataParm("P1", std::make_unique<DataParm>("P1", nullptr, DataParmElementBinding(),
                                                                   MakeDataParmFunctor(this, &LoggingBlock::OnShared)));
        registry.RegisterDataParm("P2", std::make_unique<DataParm>("P2", nullptr, DataParmElementBinding(),
                                                                   MakeDataParmFunctor(this, &LoggingBlock::OnShared)));
        registry.RegisterDataParm("C", std::make_unique<DataParm>("C"));
        registry.RegisterDataParm("Filter", std::make_unique<DataParm>("Filter", nullptr, DataParmElementBinding(),
                                                                       MakeDataParmFunctor(this, &LoggingBlock::OnFilter)));
        registry.LinkCallbacks(DataParmFunctor<LoggingBlock>(this, &LoggingBlock::OnFilter),
                               DataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged));
    }

    void OnA(const DataParm& parm, const SRDataObject& value)
    {
        log.push_back(Describe(parm, value));
        phaseSeen = phaseWord;
        const double number = value.Doubles()[0];
        if (number == 13.0)
        {
            throw "A7 refuses 13";
        }
        if (number == 99.0)
        {
            throw std::runtime_error("not a text");
        }
        if (number == 5.0)
        {
            // Inside a callback this only stores and marks.
            SetDataParm("B1", 50.0);
            log.push_back("A7 returns");
        }
    }
    void OnB(const DataParm& parm, const SRDataObject& value)
    {
        log.push_back(Describe(parm, value));
        if (value.GetType() == SRDataTypeDouble && value.Doubles()[0] == 8.0)
        {
            // Replaces the very value this call was given.
            SetDataParm("B1", 9.0);
            log.push_back("B1 still reads " + std::to_string(static_cast<int>(value.Doubles()[0])));
        }
    }
    void OnShared(const DataParm& parm, const SRDataObject& value) { log.push_back(Describe(parm, value)); }
    void OnFilter(const DataParm& parm, const SRDataObject& value)
    {
        log.push_back(Describe(parm, value));
        if (GetSampleRate() == 22050.0)
        {
            throw "Filter refuses 22050 Hz";
        }
    }
    void SampleRateChanged(const DataParm& parm, const SRDataObject& value) override
    {
        log.push_back(Describe(parm, value));
    }

    static inline std::int32_t phaseWord = 0;
    std::vector<std::string> log;
    int phaseSeen = -1;
    const SRDataObject* b1Value = nullptr;
    double* b1Doubles = nullptr;
};

class DataParmRegistryTest : public testing::Test
{
protected:
    void SetUp() override { LoggingBlock::phaseWord = 0; }
    void TearDown() override { EXPECT_EQ(LoggingBlock::phaseWord, UpdatePhaseIdle) << "update-phase word left set"; }

    LoggingBlock block;
};

TEST_F(DataParmRegistryTest, ListingIsInNameOrderWithoutInternalNames)
{
    EXPECT_EQ(block.GetParameterNames(), (std::vector<std::string>{"A7", "B1", "C", "Filter", "P1", "P2"}));
}

TEST_F(DataParmRegistryTest, UnregisteredNamesGiveTwoDifferentTexts)
{
    EXPECT_EQ(ThrownText([&] { block.SetDataParm("Nope", 1.0); }),
              "No data-parameter named 'Nope' has been registered.");
    EXPECT_EQ(ThrownText([&] { block.GetDataParm("Nope"); }), "No parameter of name 'Nope' has been registered.");
    EXPECT_EQ(ThrownText([&] { block.IsDataParmPending("Nope"); }),
              "No parameter of name 'Nope' has been registered.");
}

TEST_F(DataParmRegistryTest, RegisteringANameTwiceIsRefused)
{
    EXPECT_EQ(ThrownText([&] { block.GetDataParmRegistry().RegisterDataParm("C", std::make_unique<DataParm>("C")); }),
              "A data-parameter of name 'C' has already been registered.");
}

TEST_F(DataParmRegistryTest, CallbackLinkedToSampleRateWaitsForIt)
{
    block.SetDataParm("Filter", 3.0);
    EXPECT_TRUE(block.IsDataParmPending("Filter"));
    EXPECT_EQ(*block.GetDataParm("Filter"), SRDataObject(3.0));
    EXPECT_TRUE(block.log.empty());

    block.SetLocalSampleRate(48000.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"$SampleRate=48000", "Filter=3"}));
    EXPECT_FALSE(block.IsDataParmPending("Filter"));

    // Every later rate runs the linked callback again, after the rate's own.
    block.log.clear();
    block.SetLocalSampleRate(44100.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"$SampleRate=44100", "Filter=3"}));
}

TEST_F(DataParmRegistryTest, RefusedValueRestoresThePreviousOneAndIsRetriedLater)
{
    block.SetDataParm("A7", 1.0);
    EXPECT_EQ(ThrownText([&] { block.SetDataParm("A7", 13.0); }), "A7 refuses 13");
    EXPECT_EQ(*block.GetDataParm("A7"), SRDataObject(1.0));
    EXPECT_TRUE(block.IsDataParmPending("A7"));

    // Any later set in the block delivers the restored value again.
    block.SetDataParm("C", 0.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"A7=1", "A7=13", "A7=1"}));
    EXPECT_FALSE(block.IsDataParmPending("A7"));
}

TEST_F(DataParmRegistryTest, RefusedFirstValueLeavesNoValue)
{
    EXPECT_EQ(ThrownText([&] { block.SetDataParm("A7", 13.0); }), "A7 refuses 13");
    EXPECT_EQ(block.GetDataParm("A7"), nullptr);
    EXPECT_TRUE(block.IsDataParmPending("A7"));
    block.SetDataParm("C", 0.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"A7=13"}));
}

TEST_F(DataParmRegistryTest, RefusedRerunOfASettledValueKeepsThatValue)
{
    block.SetLocalSampleRate(48000.0);
    block.SetDataParm("Filter", 3.0);
    EXPECT_FALSE(block.IsDataParmPending("Filter"));

    // The new rate runs the linked callback again with the settled value, which it refuses.
    EXPECT_EQ(ThrownText([&] { block.SetLocalSampleRate(22050.0); }), "Filter refuses 22050 Hz");
    ASSERT_NE(block.GetDataParm("Filter"), nullptr);
    EXPECT_EQ(*block.GetDataParm("Filter"), SRDataObject(3.0));
    EXPECT_TRUE(block.IsDataParmPending("Filter"));

    block.log.clear();
    block.SetLocalSampleRate(48000.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"$SampleRate=48000", "Filter=3"}));
    EXPECT_FALSE(block.IsDataParmPending("Filter"));
}

TEST_F(DataParmRegistryTest, WaitingParameterDeliversOnlyItsLatestValue)
{
    block.SetDataParm("Filter", 1.0); // waits for the sample rate
    block.SetDataParm("Filter", 2.0);
    block.SetDataParm("Filter", 3.0);
    EXPECT_EQ(*block.GetDataParm("Filter"), SRDataObject(3.0));
    block.SetLocalSampleRate(48000.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"$SampleRate=48000", "Filter=3"}));
}

TEST_F(DataParmRegistryTest, OtherExceptionsAlsoRestoreAndLeaveCallbacksWorking)
{
    block.SetDataParm("A7", 1.0);
    EXPECT_THROW(block.SetDataParm("A7", 99.0), std::runtime_error);
    EXPECT_EQ(*block.GetDataParm("A7"), SRDataObject(1.0));

    // The invoking flag was cleared: callbacks still run, the retry first.
    block.SetDataParm("B1", 4.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"A7=1", "A7=99", "A7=1", "B1=4"}));
}

TEST_F(DataParmRegistryTest, SetInsideACallbackRunsAfterItReturns)
{
    block.SetDataParm("A7", 5.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"A7=5", "A7 returns", "B1=50"}));
    EXPECT_FALSE(block.IsDataParmPending("B1"));
    EXPECT_EQ(block.phaseSeen, UpdatePhaseDataParmChange);
}

TEST_F(DataParmRegistryTest, ValueGivenToACallbackOutlivesASetOfTheSameParameter)
{
    block.SetDataParm("B1", 7.0);
    block.SetDataParm("B1", 8.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"B1=7", "B1=8", "B1 still reads 8"}));
    EXPECT_EQ(*block.GetDataParm("B1"), SRDataObject(9.0));
    EXPECT_EQ(*block.b1Doubles, 9.0);
}

TEST_F(DataParmRegistryTest, ChangeRedeliversEveryParameterOfTheSameCallback)
{
    block.SetDataParm("P1", 1.0);
    block.SetDataParm("P2", 2.0);
    block.log.clear();
    block.SetDataParm("P1", 3.0);
    ASSERT_EQ(block.log.size(), 2u);
    EXPECT_EQ(std::count(block.log.begin(), block.log.end(), "P1=3"), 1);
    EXPECT_EQ(std::count(block.log.begin(), block.log.end(), "P2=2"), 1);

    block.GetDataParmRegistry().SetChangedOnly(true);
    block.log.clear();
    block.SetDataParm("P1", 4.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"P1=4"}));
}

TEST_F(DataParmRegistryTest, SharedCallbackWaitsUntilAllItsParametersHaveValues)
{
    block.SetDataParm("P1", 1.0);
    EXPECT_TRUE(block.log.empty());
    EXPECT_TRUE(block.IsDataParmPending("P1"));
    EXPECT_TRUE(block.IsDataParmPending("P2"));
}

TEST_F(DataParmRegistryTest, SkipUnchangedRunsNoCallbackForAnEqualValue)
{
    block.SetDataParm("B1", 4.0);
    block.SetDataParm("B1", 4.0);
    EXPECT_EQ(block.log.size(), 2u);
    block.GetDataParmRegistry().SetSkipUnchanged(true);
    block.SetDataParm("B1", 4.0);
    EXPECT_EQ(block.log.size(), 2u);
}

TEST_F(DataParmRegistryTest, BindingsFollowTheCurrentValue)
{
    EXPECT_EQ(block.b1Value, nullptr);
    block.SetDataParm("B1", 4.0);
    ASSERT_NE(block.b1Doubles, nullptr);
    EXPECT_EQ(block.b1Value, block.GetDataParm("B1"));
    EXPECT_EQ(*block.b1Doubles, 4.0);

    // A value of another element type never reaches a double* binding.
    block.SetDataParm("B1", "text");
    EXPECT_EQ(block.b1Value, block.GetDataParm("B1"));
    EXPECT_EQ(block.b1Doubles, nullptr);
}

TEST_F(DataParmRegistryTest, NullValueIsRefused)
{
    EXPECT_EQ(ThrownText([&] { block.SetDataParm("B1", std::unique_ptr<SRDataObject>()); }),
              "NULL-valued data-parameter is not allowed (B1).");
}

TEST_F(DataParmRegistryTest, UpdatePhaseIsResetOnEveryExitPath)
{
    block.SetDataParm("B1", 1.0);
    EXPECT_EQ(LoggingBlock::phaseWord, UpdatePhaseIdle);
    ThrownText([&] { block.SetDataParm("Nope", 1.0); });
    EXPECT_EQ(LoggingBlock::phaseWord, UpdatePhaseIdle);
    ThrownText([&] { block.SetDataParm("A7", 13.0); });
    EXPECT_EQ(LoggingBlock::phaseWord, UpdatePhaseIdle);
    EXPECT_THROW(block.SetDataParm("A7", 99.0), std::runtime_error);
    EXPECT_EQ(LoggingBlock::phaseWord, UpdatePhaseIdle);

    // A word already in a phase belongs to an outer operation and is left alone.
    LoggingBlock::phaseWord = UpdatePhaseTransmit;
    block.SetDataParm("B1", 2.0);
    EXPECT_EQ(LoggingBlock::phaseWord, UpdatePhaseTransmit);
    LoggingBlock::phaseWord = UpdatePhaseIdle;
}

TEST_F(DataParmRegistryTest, CyclicLinksAreRefused)
{
    DataParmRegistry& registry = block.GetDataParmRegistry();
    const DataParmFunctor<LoggingBlock> onA(&block, &LoggingBlock::OnA);
    const DataParmFunctor<LoggingBlock> onB(&block, &LoggingBlock::OnB);
    const DataParmFunctor<LoggingBlock> onFilter(&block, &LoggingBlock::OnFilter);
    const DataParmFunctor<AlgoBase> onSampleRate(&block, &AlgoBase::SampleRateChanged);
    const char* cycle = "Linking these callbacks would create a cyclic dependency.";

    registry.LinkCallbacks(onB, onA);
    registry.LinkCallbacks(onB, onA); // twice changes nothing
    EXPECT_EQ(ThrownText([&] { registry.LinkCallbacks(onA, onB); }), cycle);
    EXPECT_EQ(ThrownText([&] { registry.LinkCallbacks(onA, onA); }), cycle);
    // Filter already follows the sample rate; closing the loop through it is refused.
    EXPECT_EQ(ThrownText([&] { registry.LinkCallbacks(onSampleRate, onFilter); }), cycle);

    LoggingBlock other;
    const DataParmFunctor<LoggingBlock> unbound(&other, &LoggingBlock::OnA);
    EXPECT_EQ(ThrownText([&] { registry.LinkCallbacks(unbound, unbound); }), cycle);

    // The accepted link works: a change of A7 runs B1's callback again after A7's.
    block.SetDataParm("B1", 7.0);
    block.log.clear();
    block.SetDataParm("A7", 1.0);
    EXPECT_EQ(block.log, (std::vector<std::string>{"A7=1", "B1=7"}));
}

// Links its callback to the sample rate before either parameter is registered.
class LinkFirstBlock : public ProbeBlock
{
public:
    LinkFirstBlock() : ProbeBlock(MakeRecord(1, 1))
    {
        DataParmRegistry& registry = GetDataParmRegistry();
        registry.LinkCallbacks(DataParmFunctor<LinkFirstBlock>(this, &LinkFirstBlock::OnLate),
                               DataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged));
        registry.RegisterDataParm("Late", std::make_unique<DataParm>("Late", nullptr, DataParmElementBinding(),
                                                                     MakeDataParmFunctor(this, &LinkFirstBlock::OnLate)));
        EnsureSampleRateParm();
    }
    void OnLate(const DataParm&, const SRDataObject&) { calls.push_back("Late"); }
};

TEST(DataParmRegistryLinks, CallbacksMayBeLinkedBeforeTheirParametersAreRegistered)
{
    LinkFirstBlock block;
    block.SetDataParm("Late", 1.0);
    EXPECT_TRUE(block.IsDataParmPending("Late")); // waits for the sample rate
    block.SetLocalSampleRate(48000.0);
    EXPECT_EQ(block.calls, (std::vector<std::string>{"SampleRate 48000", "Late"}));
    block.calls.clear();
    block.SetLocalSampleRate(44100.0);
    EXPECT_EQ(block.calls, (std::vector<std::string>{"SampleRate 44100", "Late"}));
}

TEST(DataParmFunctor, SameObjectAndMemberMakeTheSameCallback)
{
    LoggingBlock first;
    LoggingBlock second;
    // Compared through the base, as the registry compares them.
    const DataParmFunctor<LoggingBlock> functorA(&first, &LoggingBlock::OnA);
    const DataParmFunctor<LoggingBlock> functorSameAsA(&first, &LoggingBlock::OnA);
    const DataParmFunctor<LoggingBlock> ofSecond(&second, &LoggingBlock::OnA);
    const DataParmFunctor<LoggingBlock> otherMember(&first, &LoggingBlock::OnB);
    const DataParmFunctor<AlgoBase> otherClass(&first, &AlgoBase::SampleRateChanged);
    const DataParmFunctorBase& a = functorA;
    const DataParmFunctorBase& sameAsA = functorSameAsA;
    EXPECT_TRUE(a == sameAsA);
    EXPECT_FALSE(a != sameAsA);
    EXPECT_TRUE(*a.Clone() == a);
    EXPECT_TRUE(a != static_cast<const DataParmFunctorBase&>(ofSecond));
    EXPECT_TRUE(a != static_cast<const DataParmFunctorBase&>(otherMember));
    EXPECT_TRUE(a != static_cast<const DataParmFunctorBase&>(otherClass));
}

struct PropertyErrorCase
{
    const char* name;
    std::shared_ptr<SRDataObject> value;
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const PropertyErrorCase& testCase)
{
    return out << testCase.name;
}

class DataParmPropertyErrors : public testing::TestWithParam<PropertyErrorCase>
{
};

TEST_P(DataParmPropertyErrors, RefusesAndStoresNothing)
{
    DataParmRegistry registry(nullptr, nullptr);
    const PropertyErrorCase& c = GetParam();
    auto value = c.value ? std::make_unique<SRDataObject>(*c.value) : std::unique_ptr<SRDataObject>();
    EXPECT_EQ(ThrownText([&] { registry.SetParmProperty("Gain", "Min", std::move(value)); }), c.error);
    EXPECT_FALSE(registry.HasParmProperty("Gain", "Min"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataParmPropertyErrors,
    testing::Values(
        PropertyErrorCase{"NullValue", nullptr, "NULL-valued parameter-property is not allowed (Gain.Min)."},
        PropertyErrorCase{"ComplexValue", std::make_shared<SRDataObject>(std::uint64_t{1}, SRDataTypeComplex),
                          "Illegal data-type for parameter properies."},
        PropertyErrorCase{"NestedValue", std::make_shared<SRDataObject>(std::uint64_t{1}, SRDataTypeObject),
                          "Illegal data-type for parameter properies."},
        PropertyErrorCase{"TwoDimensions",
                          std::make_shared<SRDataObject>(SRDataObject::Dimensions{2, 1}, SRDataTypeDouble),
                          "Dimension > 1 not allowed for parameter properies."}),
    [](const testing::TestParamInfo<PropertyErrorCase>& info) { return std::string(info.param.name); });

TEST(DataParmProperties, AreKeptPerParameterWithoutRegistration)
{
    DataParmRegistry registry(nullptr, nullptr);
    registry.SetParmProperty("Gain", "Unit", std::make_unique<SRDataObject>("dB"));
    registry.SetParmProperty("Gain", "Unit", std::make_unique<SRDataObject>("pct"));
    EXPECT_EQ(*registry.GetParmProperty("Gain", "Unit"), SRDataObject("pct"));
    EXPECT_FALSE(registry.HasDataParm("Gain"));
    EXPECT_EQ(ThrownText([&] { registry.GetParmProperty("Gain", "Max"); }),
              "No parameter-property of name 'Gain$Max' has been registered.");
}
} // namespace
