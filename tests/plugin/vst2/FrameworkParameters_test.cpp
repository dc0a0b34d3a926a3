// Parameter values from the host, their properties and the speaker arrangements of the framework
// effect.
#include "NamedCase.h"
#include "TestVST2Effect.h"
#include "Vst2TestHost.h"

#include "VstOpcodes.h"
#include "VstParameterProperties.h"
#include "VstSpeakerArrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

// A NaN in taken means the value must stay as it was and no automation may reach the host.
struct HostValueCase : mivotest::NamedCase {
    float sent;
    float taken; // what the parameter, its program and the host's automation hold afterwards
};

class FrameworkHostValue : public testing::TestWithParam<HostValueCase> {};

TEST_P(FrameworkHostValue, IsTakenInsideZeroToOneOrNotAtAll)
{
    Vst2TestHost host;
    auto* framework = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());
    // Read beforehand so that the NaN row can compare against the earlier value.
    const float before = effect.get()->getParameter(effect.get(), ParamTarget);

    framework->setParameterAutomated(ParamTarget, GetParam().sent);

    // NaN never compares equal, even to itself, so isnan is used to pick the NaN rows out.
    const float expected = std::isnan(GetParam().taken) ? before : GetParam().taken;
    EXPECT_FLOAT_EQ(effect.get()->getParameter(effect.get(), ParamTarget), expected);
    EXPECT_FLOAT_EQ(framework->GetPrograms().at(0).values.at(ParamTarget), expected);
    const auto automation = host.calls(audioMasterAutomate);
    if (std::isnan(GetParam().taken)) {
        EXPECT_TRUE(automation.empty());
    } else {
        ASSERT_EQ(automation.size(), 1u);
        EXPECT_EQ(automation[0].index, ParamTarget);
        EXPECT_FLOAT_EQ(automation[0].opt, expected);
    }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Values out of range are clamped: 1.5 and +infinity become 1, while -0.5 and -infinity become 0;
// a NaN is dropped without a change and without automation.
INSTANTIATE_TEST_SUITE_P(Values, FrameworkHostValue,
                         testing::Values(HostValueCase{{"Inside"}, 0.25f, 0.25f},
                                         HostValueCase{{"AboveOne"}, 1.5f, 1.0f},
                                         HostValueCase{{"BelowZero"}, -0.5f, 0.0f},
                                         HostValueCase{{"PlusInfinity"}, kInfinity, 1.0f},
                                         HostValueCase{{"MinusInfinity"}, -kInfinity, 0.0f},
                                         HostValueCase{{"NaNIgnored"}, kNaN, kNaN}),
                         mivotest::CaseName());

TEST(FrameworkParameters, ReachTheEditorAndTheHostOnlyForParameters)
{
    Vst2TestHost host;
    auto* framework = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());
    framework->Editor()->marks.clear();

    effect.get()->setParameter(effect.get(), ParamSurroundChannelOrder, 1.0f);
    EXPECT_EQ(framework->Editor()->marks, std::vector<int>{ParamSurroundChannelOrder});
    // A normalized 1.0 maps to the plain value 2.0 for SurroundChannelOrder, whose integer range
    // is 0 to 2 in the property rows below.
    EXPECT_FLOAT_EQ(framework->Dsp().GetParameterPlain(ParamSurroundChannelOrder), 2.0f);

    // A status index is no parameter: not automated, not stored in a program.
    framework->setParameterAutomated(12, 0.5f);
    EXPECT_TRUE(host.calls(audioMasterAutomate).empty());
    // count gives 0, so the status index left no entry in program 0.
    EXPECT_EQ(framework->GetPrograms().at(0).values.count(12), 0u);
}

struct PropertiesCase : mivotest::NamedCase {
    VstInt32 index;
    float stepFloat;
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    std::string label;
};

class FrameworkParameterProperties : public testing::TestWithParam<PropertiesCase> {};

TEST_P(FrameworkParameterProperties, GiveTheStepAsAFractionOfTheRange)
{
    Vst2TestHost host;
    Vst2Effect effect((new TestVST2Effect(Vst2TestHost::callback()))->getAeffect());
    VstParameterProperties properties;
    // The fill bytes ensure that any field the effect fails to write shows up as a wrong value,
    // where an all-zero fill might let it pass.
    std::memset(&properties, 0x5A, sizeof properties);
    ASSERT_EQ(effect.dispatch(effGetParameterProperties, GetParam().index, 0, &properties), 1);
    // The step is taken as a fraction of the range: Target steps by 0.5 over -32 to -12, a range
    // of 20, so 0.5 / 20 = 0.025.
    EXPECT_FLOAT_EQ(properties.stepFloat, GetParam().stepFloat);
    EXPECT_FLOAT_EQ(properties.smallStepFloat, GetParam().stepFloat);
    EXPECT_FLOAT_EQ(properties.largeStepFloat, GetParam().stepFloat);
    // largeStepInteger is the float step truncated: 1 for TruePeakProfile, and 0 for every other
    // row, including the 0.5 of SurroundChannelOrder.
    EXPECT_EQ(properties.largeStepInteger, static_cast<VstInt32>(GetParam().stepFloat));
    EXPECT_EQ(properties.flags, GetParam().flags);
    EXPECT_EQ(properties.minInteger, GetParam().minInteger);
    EXPECT_EQ(properties.maxInteger, GetParam().maxInteger);
    EXPECT_EQ(properties.stepInteger, GetParam().stepInteger);
    EXPECT_EQ(std::string(properties.label), GetParam().label);
}

// These flags mark a parameter that also reports an integer range and an integer step.
constexpr VstInt32 kIntegerFlags = kVstParameterUsesIntegerMinMax | kVstParameterUsesFloatStep | kVstParameterUsesIntStep;

// The integer rows follow the same rule: SurroundChannelOrder runs 0 to 2 in steps of 1, giving 1
// / 2 = 0.5. An index beyond the parameters still returns 1, with zeros and the label "n/a".
INSTANTIATE_TEST_SUITE_P(
    Parameters, FrameworkParameterProperties,
    testing::Values(
        PropertiesCase{{"Target"}, ParamTarget, 0.5f / 20.0f, kVstParameterUsesFloatStep, -32, -12, 0, "LUFS"},
        PropertiesCase{{"MaxReduction"}, ParamMaxReduction, 0.1f / 24.0f, kVstParameterUsesFloatStep, -24, 0, 0, "dB"},
        PropertiesCase{{"SMax"}, ParamSMax, 0.5f / 30.0f, kVstParameterUsesFloatStep, -36, -6, 0, "LUFS"},
        PropertiesCase{{"TruePeakThreshold"}, ParamTruePeakThreshold, 0.5f / 12.0f, kVstParameterUsesFloatStep, -12, 0, 0, "dBTP"},
        PropertiesCase{{"TruePeakProfile"}, ParamTruePeakProfile, 1.0f, kIntegerFlags, 0, 1, 1, ""},
        PropertiesCase{{"SurroundChannelOrder"}, ParamSurroundChannelOrder, 0.5f, kIntegerFlags, 0, 2, 1, ""},
        PropertiesCase{{"BeyondTheParameters"}, 8, 0.0f, kVstParameterUsesFloatStep, 0, 0, 0, "n/a"}),
    mivotest::CaseName());

// A DSP object whose first four parameters are lists: two switches (labels in either order and
// case) and two that are not.
class SwitchesDSPObject : public TestDSPObject {
public:
    // Passing false leaves out the product table, so these four lists are the only parameters.
    SwitchesDSPObject() : TestDSPObject(false)
    {
        ParameterTable table;
        const auto list = [&table](int id, std::vector<std::string> labels) {
            // Every list gets the same descriptor except for its labels, so only the labels decide
            // the switch flag.
            table.parameters.emplace(id, ParamDescriptor("List", std::move(labels), 0.0, 1.0, 1.0, 0.0, CurveList, 0, 0, 0));
        };
        list(0, {"Off", "On"});
        list(1, {"on", "off"});
        list(2, {"On", "Auto"});
        list(3, {"Off", "On", "Auto"});
        TakeOverParameterTable(table);
    }
};

TEST(FrameworkParameterProperties, FlagListsOfOnAndOffAsSwitches)
{
    Vst2TestHost host;
    // The test effect takes this DSP object in place of its default one.
    Vst2Effect effect((new TestVST2Effect(Vst2TestHost::callback(), std::make_unique<SwitchesDSPObject>()))->getAeffect());
    const auto isSwitch = [&effect](VstInt32 index) {
        VstParameterProperties properties{};
        effect.dispatch(effGetParameterProperties, index, 0, &properties);
        return (properties.flags & kVstParameterIsSwitch) != 0;
    };
    // A list counts as a switch only when its two labels are Off and On, in any order or case;
    // "On, Auto" lacks Off, and a list with three labels is no switch.
    EXPECT_TRUE(isSwitch(0));
    EXPECT_TRUE(isSwitch(1));
    EXPECT_FALSE(isSwitch(2));
    EXPECT_FALSE(isSwitch(3));
}

// Only the channel count is set; the type and the speakers stay zero.
VstSpeakerArrangement arrangementOf(int channels)
{
    VstSpeakerArrangement arrangement{};
    arrangement.numChannels = channels;
    return arrangement;
}

TEST(FrameworkSpeakerArrangement, TakesTheLargerCountWhenItIsMonoOrStereo)
{
    Vst2TestHost host;
    auto* framework = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());

    VstSpeakerArrangement* input = nullptr;
    VstSpeakerArrangement* output = nullptr;
    // The input arrangement travels in the value argument and the output arrangement in ptr, so
    // the input's address is passed as an integer.
    ASSERT_EQ(effect.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 1);
    EXPECT_EQ(input->type, kSpeakerArrStereo);
    EXPECT_EQ(output->numChannels, 2);
    EXPECT_EQ(output->speakers[1].type, kSpeakerR);

    VstSpeakerArrangement six = arrangementOf(6);
    VstSpeakerArrangement two = arrangementOf(2);
    VstSpeakerArrangement one = arrangementOf(1);
    // Six inputs with two outputs is refused with 0, and the input count stays at 2.
    EXPECT_EQ(effect.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&six), &two), 0);
    EXPECT_EQ(framework->Dsp().GetNumInputs(), 2);
    // Getting still works: no arrangement was taken.
    EXPECT_EQ(effect.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 1);

    // A mono input and output is taken: both counts become 1, and from then on getting the
    // arrangement returns 0.
    EXPECT_EQ(effect.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&one), &one), 1);
    EXPECT_EQ(framework->Dsp().GetNumInputs(), 1);
    EXPECT_EQ(framework->Dsp().GetNumOutputs(), 1);
    EXPECT_EQ(effect.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 0);
}

} // namespace
