// Texts the framework effect writes into host buffers (each followed by guard bytes), the program
// list they come from, and names a host gives it.
#include "NamedCase.h"
#include "TestVST2Effect.h"
#include "Vst2TestHost.h"
#include "Vst2TextCase.h"

#include "VstLimits.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

using TextCase = mivotest::Vst2TextCase;

class FrameworkText : public testing::TestWithParam<TextCase> {};

TEST_P(FrameworkText, FitsTheHostsBufferWithItsZero)
{
    Vst2TestHost host;
    Vst2Effect effect((new TestVST2Effect(Vst2TestHost::callback()))->getAeffect());
    mivotest::expectTextFitsHostBuffer(effect, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FrameworkText,
    testing::Values(
        // 30 characters, cut to 24; the program list keeps them all.
        TextCase{{"ProgramNameIndexedCut"}, effGetProgramNameIndexed, 4, kVstMaxProgNameLen, "Mv6n : EBU R128 Short Fo"},
        TextCase{{"CurrentProgramName"}, effGetProgramName, 0, kVstMaxProgNameLen, "Mv6n : Default"},
        // "TP Limiter Threshold" has 20 characters; a parameter name has room for 8.
        TextCase{{"ParameterNameCut"}, effGetParamName, 4, kVstMaxParamStrLen, "TP Limit"},
        TextCase{{"ParameterNameShort"}, effGetParamName, 3, kVstMaxParamStrLen, "SMax"},
        TextCase{{"ParameterNameBeyondTheParameters"}, effGetParamName, 8, kVstMaxParamStrLen, "n/a"},
        TextCase{{"ParameterLabelUnit"}, effGetParamLabel, 4, kVstMaxParamStrLen, "dBTP"},
        TextCase{{"ParameterLabelOfAList"}, effGetParamLabel, 5, kVstMaxParamStrLen, ""},
        TextCase{{"ParameterLabelBeyondTheParameters"}, effGetParamLabel, 8, kVstMaxParamStrLen, "n/a"},
        TextCase{{"ParameterDisplayNumber"}, effGetParamDisplay, 0, kVstMaxParamStrLen, "-24.0"},
        TextCase{{"ParameterDisplayListCut"}, effGetParamDisplay, 5, kVstMaxParamStrLen, "Linear P"},
        TextCase{{"EffectName"}, effGetEffectName, 0, kVstMaxEffectNameLen, "Sorvin Effect"},
        TextCase{{"VendorString"}, effGetVendorString, 0, kVstMaxVendorStrLen, "Company Name"},
        TextCase{{"ProductString"}, effGetProductString, 0, kVstMaxProductStrLen, "Product Name"}),
    mivotest::CaseName());

TEST(FrameworkPrograms, AreTheFactoryPresetsWithTheirFullNames)
{
    Vst2TestHost host;
    auto* framework = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());
    EXPECT_EQ(effect.get()->numPrograms, 10);
    ASSERT_EQ(framework->GetPrograms().size(), 10u);
    EXPECT_EQ(framework->GetPrograms().at(4).name, "Mv6n : EBU R128 Short Form Cnt");
    EXPECT_EQ(framework->GetPrograms().at(9).name, "Mv6n : iTunes");
    // Each program holds all eight values: the audio thread only updates what is there.
    EXPECT_EQ(framework->GetPrograms().at(6).values.size(), 8u);
    EXPECT_FLOAT_EQ(framework->GetPrograms().at(6).values.at(0), 0.85f); // CD Master: -15 LUFS of -32..-12

    const mivotest::TextAnswer beyond = effect.text(effGetProgramNameIndexed, 10, kVstMaxProgNameLen);
    EXPECT_EQ(beyond.result, 0);
    EXPECT_FALSE(beyond.terminated); // nothing written
    EXPECT_EQ(effect.text(effGetProgramNameIndexed, -1, kVstMaxProgNameLen).result, 0);
}

TEST(FrameworkPrograms, TakeAtMostTwentyFourCharactersOfAHostsName)
{
    Vst2TestHost host;
    Vst2Effect effect((new TestVST2Effect(Vst2TestHost::callback()))->getAeffect());
    char name[40];
    std::memset(name, 'x', sizeof name); // no terminating zero within reach
    effect.dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(effect.text(effGetProgramName, 0, kVstMaxProgNameLen).text, std::string(24, 'x'));
    EXPECT_EQ(effect.text(effGetProgramNameIndexed, 0, kVstMaxProgNameLen).text, std::string(24, 'x'));
}

} // namespace
