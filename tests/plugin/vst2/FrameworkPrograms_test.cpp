// Program changes of the framework effect: from the host, from the editor's preset choice, and
// the DSP object's request to send every value to the host.
#include "TestVST2Effect.h"
#include "Vst2TestHost.h"

#include "VstOpcodes.h"

#include <gtest/gtest.h>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

// As normalised values the comments' numbers work out as (-15 + 32) / 20 = 0.85 here and (-16 +
// 32) / 20 = 0.8 for kMobile, taking Target's range as 20 dB wide starting at -32.
constexpr int kCDMaster = 6; // Target -15 LUFS: 0.85 of -32..-12
constexpr int kMobile = 8;   // Target -16 LUFS: 0.8

// The host's effSetProgram makes the program current and loads its stored values into the
// parameters. A later setParameter is then written into that program's entry, not into program 0.
TEST(FrameworkProgram, SetByTheHostAppliesItsValuesAndTakesLaterChanges)
{
    Vst2TestHost host;
    auto* framework = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());

    // With effSetProgram the number travels in the value argument, so the index argument stays 0.
    effect.dispatch(effSetProgram, 0, kCDMaster);
    EXPECT_EQ(effect.dispatch(effGetProgram), kCDMaster);
    EXPECT_FLOAT_EQ(effect.get()->getParameter(effect.get(), ParamTarget), 0.85f);
    // The name has 16 characters, so it fits the 24-character buffer whole.
    EXPECT_EQ(effect.text(effGetProgramName, 0, 24).text, "Mv6n : CD Master");

    effect.get()->setParameter(effect.get(), ParamTarget, 0.1f);
    EXPECT_FLOAT_EQ(framework->GetPrograms().at(kCDMaster).values.at(ParamTarget), 0.1f);
    // Program 0 keeps its default, 0.4, which is -32 + 0.4 × 20 = -24 LUFS.
    EXPECT_FLOAT_EQ(framework->GetPrograms().at(0).values.at(ParamTarget), 0.4f);

    // Numbers outside the list change nothing.
    effect.dispatch(effSetProgram, 0, 10);
    // The list runs from 0 to 9. Both 10 and -1 are out of range, so the current program and its
    // edited value stay as they were.
    effect.dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(effect.dispatch(effGetProgram), kCDMaster);
    EXPECT_FLOAT_EQ(effect.get()->getParameter(effect.get(), ParamTarget), 0.1f);
}

// A preset chosen in the editor does not switch the host's program. Its values are copied into
// whichever program is current, here 0.
TEST(FrameworkProgram, ChosenInTheEditorLoadsThePresetIntoTheCurrentProgram)
{
    Vst2TestHost host;
    auto* framework = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());
    framework->Editor()->marks.clear();

    framework->SelectProgram(kMobile);

    EXPECT_EQ(effect.dispatch(effGetProgram), 0);
    // 0.8 is Mobile's Target, stored into program 0.
    EXPECT_FLOAT_EQ(framework->GetPrograms().at(0).values.at(ParamTarget), 0.8f);
    EXPECT_EQ(framework->Dsp().GetCurrentPresetName(), "Mobile");
    const std::vector<int>& marks = framework->Editor()->marks;
    // Each of the eight parameters must be marked at least once. The order of the marks and any
    // repeats are not checked.
    for (int index = 0; index < kProductParameterCount; ++index)
        EXPECT_NE(std::find(marks.begin(), marks.end(), index), marks.end()) << index;
}

// Only the exact text "UpdateParameterValues", sent through the sink, makes the effect send
// audioMasterAutomate. It sends one call per parameter, in index order, each carrying the current
// normalised value.
TEST(FrameworkProgram, SendsEveryValueToTheHostWhenTheDSPObjectAsks)
{
    Vst2TestHost host;
    auto* framework = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());

    framework->Sink().SendText("SomethingElse");
    EXPECT_TRUE(host.calls(audioMasterAutomate).empty());

    framework->Sink().SendText("UpdateParameterValues");
    const auto automation = host.calls(audioMasterAutomate);
    // 8 is kProductParameterCount, so there is one call per parameter and no more.
    ASSERT_EQ(automation.size(), 8u);
    for (int index = 0; index < kProductParameterCount; ++index) {
        EXPECT_EQ(automation[index].index, index);
        EXPECT_FLOAT_EQ(automation[index].opt, framework->Dsp().GetParameterNormalised(index));
    }
}

} // namespace
