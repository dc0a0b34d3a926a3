// libMv6n.so as a host opens it: its two exported names, the identity handshake that keeps its
// effect for MivoHost, and the AEffect MivoHost receives.
#include "DynamicSymbols.h"
#include "Mv6nTestSupport.h"
#include "NamedCase.h"
#include "SanitizerBuild.h"

#include "AEffect.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#if MIVO_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using mivotest::kMv6nLibrary;
using mivotest::Vst2Effect;
using mivotest::Vst2Library;
using mivotest::Vst2TestHost;

// Unreachable blocks in the process now; 0 where there is no leak checker.
int leakedBlocks()
{
#if MIVO_ADDRESS_SANITIZER
    return __lsan_do_recoverable_leak_check();
#else
    return 0;
#endif
}

TEST(Mv6nEntry, ExportsOneFunctionUnderTwoNamesAndNothingElse)
{
    EXPECT_EQ(mivotest::exportedSymbols(kMv6nLibrary), (std::set<std::string>{"VSTPluginMain", "main"}));
    Vst2Library library(kMv6nLibrary);
    ASSERT_NE(library.entry("VSTPluginMain"), nullptr);
    EXPECT_EQ(library.entry("main"), library.entry("VSTPluginMain"));
}

struct RefusalCase : mivotest::NamedCase {
    VstIntPtr version;
    VstIntPtr identityAnswer;
    bool identityAsked;
};

class Mv6nRefusal : public testing::TestWithParam<RefusalCase> {};

// Any host but MivoHost gets no effect, and the effect made to ask it is gone without a trace.
TEST_P(Mv6nRefusal, HandsOutNoEffectAndLeavesNothingBehind)
{
    const RefusalCase& c = GetParam();
    Vst2Library library(kMv6nLibrary);
    {
        Vst2TestHost host;
        host.versionAnswer = c.version;
        host.canDoAnswers[HostIdentityCapability] = c.identityAnswer;
        EXPECT_EQ(library.entry()(Vst2TestHost::callback()), nullptr);
        EXPECT_EQ(host.calls(audioMasterCanDo).size(), c.identityAsked ? 1u : 0u);
        for (const mivotest::HostCall& call : host.calls(audioMasterCanDo))
            EXPECT_EQ(call.text, HostIdentityCapability);
    }
    EXPECT_EQ(leakedBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, Mv6nRefusal,
                         testing::Values(RefusalCase{{"IdentityUnknown"}, 2400, 0, true},
                                         RefusalCase{{"IdentityTwo"}, 2400, 2, true},
                                         RefusalCase{{"IdentityRefused"}, 2400, -1, true},
                                         RefusalCase{{"NoHostVersion"}, 0, 1, false}),
                         mivotest::CaseName());

TEST(Mv6nEntry, HandsOutNothingWithoutACallback)
{
    Vst2Library library(kMv6nLibrary);
    EXPECT_EQ(library.entry("main")(nullptr), nullptr);
    EXPECT_EQ(leakedBlocks(), 0);
}

TEST(Mv6nEntry, GivesMivoHostTheProductsEffect)
{
    mivotest::Mv6nInHost mv6n;
    const AEffect* effect = mv6n.effect.get();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numPrograms, 10);
    EXPECT_EQ(effect->numParams, 8);
    EXPECT_EQ(effect->numInputs, 6);
    EXPECT_EQ(effect->numOutputs, 6);
    EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_FLOAT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(effect->uniqueID, ('M' << 24) | ('v' << 16) | ('6' << 8) | 'n');
    // The effect starts on the first program, the "Default" preset.
    EXPECT_EQ(mv6n.effect.dispatch(effGetProgram), 0);
    EXPECT_EQ(mv6n.effect.text(effGetProgramName, 0, 24).text, "Mv6n : Default");
    EXPECT_EQ(mv6n.status(StatusInputChannels), 6.0f);
}

} // namespace
