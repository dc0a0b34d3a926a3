// What the Mv6n effect tells a host about itself: its names (each into a guarded buffer of the
// host's size), its capabilities, version and category.
#include "Mv6nTestSupport.h"
#include "NamedCase.h"
#include "Vst2TextCase.h"

#include "VstLimits.h"
#include "VstOpcodes.h"
#include "VstPlugCategory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TextCase = mivotest::Vst2TextCase;

class Mv6nText : public testing::TestWithParam<TextCase> {
protected:
    mivotest::Mv6nInHost mv6n;
};

TEST_P(Mv6nText, FitsTheHostsBufferWithItsZero)
{
    mivotest::expectTextFitsHostBuffer(mv6n.effect, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Mv6nText,
    testing::Values(
        // What MivoHost compares before it accepts the library.
        TextCase{{"EffectName"}, effGetEffectName, 0, kVstMaxEffectNameLen, "Mv6n Sonequal"},
        TextCase{{"VendorString"}, effGetVendorString, 0, kVstMaxVendorStrLen, "Brannock"},
        TextCase{{"ProductString"}, effGetProductString, 0, kVstMaxProductStrLen, "Product Name"},
        // "Mv6n : EBU R128 Short Form Cnt" has 30 characters; a program name has room for 24.
        TextCase{{"ProgramNameIndexedCut"}, effGetProgramNameIndexed, 4, kVstMaxProgNameLen, "Mv6n : EBU R128 Short Fo"},
        TextCase{{"ProgramNameIndexedLast"}, effGetProgramNameIndexed, 9, kVstMaxProgNameLen, "Mv6n : iTunes"},
        TextCase{{"ParameterNameCut"}, effGetParamName, 4, kVstMaxParamStrLen, "TP Limit"},
        TextCase{{"ParameterLabel"}, effGetParamLabel, 0, kVstMaxParamStrLen, "LUFS"},
        TextCase{{"ParameterDisplay"}, effGetParamDisplay, 0, kVstMaxParamStrLen, "-24.0"}),
    mivotest::CaseName());

TEST(Mv6nIdentity, HasNoEleventhProgram)
{
    mivotest::Mv6nInHost mv6n;
    const mivotest::TextAnswer beyond = mv6n.effect.text(effGetProgramNameIndexed, 10, kVstMaxProgNameLen);
    EXPECT_EQ(beyond.result, 0);
    EXPECT_FALSE(beyond.terminated); // nothing written
    EXPECT_TRUE(beyond.guardIntact);
}

struct CapabilityCase : mivotest::NamedCase {
    std::string text;
    VstIntPtr expected;
};

class Mv6nCapability : public testing::TestWithParam<CapabilityCase> {};

TEST_P(Mv6nCapability, IsClaimedOnlyForMivoHostsIdentityQuestion)
{
    mivotest::Mv6nInHost mv6n;
    std::string text = GetParam().text;
    EXPECT_EQ(mv6n.effect.dispatch(effCanDo, 0, 0, text.data()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Mv6nCapability,
    testing::Values(CapabilityCase{{"PlugInIdentity"}, PlugInIdentityCapability, 1},
                    // The host's own text is not the plug-in's, nor is a part or an extension of it.
                    CapabilityCase{{"HostIdentity"}, HostIdentityCapability, 0},
                    CapabilityCase{{"PlugInIdentityCut"}, std::string(PlugInIdentityCapability).substr(0, 10), 0},
                    CapabilityCase{{"PlugInIdentityLonger"}, std::string(PlugInIdentityCapability) + "2", 0},
                    CapabilityCase{{"ReceiveEvents"}, "receiveVstEvents", 0},
                    CapabilityCase{{"Empty"}, "", 0}),
    mivotest::CaseName());

TEST(Mv6nIdentity, IsAnAnalysisEffectOfVersionOnePointFour)
{
    mivotest::Mv6nInHost mv6n;
    EXPECT_EQ(mv6n.effect.dispatch(effGetVendorVersion), 0x01040014); // 1.4.0.20
    EXPECT_EQ(mv6n.effect.dispatch(effGetPlugCategory), kPlugCategAnalysis);
    EXPECT_EQ(mv6n.effect.dispatch(effCanDo, 0, 0, nullptr), 0) << "a null text is refused";
}

} // namespace
