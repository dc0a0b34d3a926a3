// What an effect asks its host, and what it makes of the answers.
#include "ProbeEffect.h"
#include "Vst2TestHost.h"

#include "VstOpcodes.h"
#include "VstTimeInfo.h"

#include <gtest/gtest.h>

namespace {

using mivotest::Vst2TestHost;

TEST(HostCalls, AnswerZeroWithoutAHostCallback)
{
    // With a null callback, each host query answers its empty value (0, null, false or an empty
    // string).
    ProbeEffect effect(nullptr);
    EXPECT_EQ(effect.getMasterVersion(), 0);
    EXPECT_EQ(effect.getTimeInfo(kVstTempoValid), nullptr);
    EXPECT_EQ(effect.canHostDo("anything"), 0);
    EXPECT_FALSE(effect.updateDisplay());
    EXPECT_EQ(effect.getHostVendorString(), "");
    effect.setParameterAutomated(0, 0.5f); // nobody to tell; must not fail
}

TEST(HostCalls, CarryTheirArgumentsAndTheEffect)
{
    Vst2TestHost host;
    host.canDoAnswers["hostCapability"] = 2;
    host.timeInfo = VstTimeInfo{};
    host.timeInfo->tempo = 133.0;
    host.timeInfo->flags = kVstTempoValid;
    ProbeEffect effect(Vst2TestHost::callback());

    EXPECT_EQ(effect.getMasterVersion(), 2400);
    EXPECT_EQ(effect.canHostDo("hostCapability"), 2); // unchanged: callers look for an exact 1
    EXPECT_EQ(effect.canHostDo("other"), 0);
    const VstTimeInfo* time = effect.getTimeInfo(kVstTempoValid | kVstTransportPlaying);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->tempo, 133.0);
    effect.setParameterAutomated(2, 0.75f);

    const auto calls = host.calls();
    // Five calls in this order: version, two canDo queries, time info and automate; the indexes
    // checked below follow that order.
    ASSERT_EQ(calls.size(), 5u);
    for (const auto& call : calls)
        EXPECT_TRUE(call.withEffect);
    EXPECT_EQ(calls[1].text, "hostCapability");
    EXPECT_EQ(calls[3].opcode, audioMasterGetTime);
    EXPECT_EQ(calls[3].value, kVstTempoValid | kVstTransportPlaying);
    EXPECT_EQ(calls[4].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[4].index, 2);
    EXPECT_EQ(calls[4].opt, 0.75f);
    // setParameterAutomated also calls the effect's own setParameter, and the probe counts that
    // call once.
    EXPECT_EQ(effect.operationCalls, 1); // setParameter
}

TEST(HostCalls, ReadTheHostsNamesWithinTheirLimit)
{
    Vst2TestHost host;
    // The 80-character vendor name is read against a cap of 64, so the answer shows the cap; the
    // shorter product name comes through whole.
    host.vendorName = std::string(80, 'v');
    host.productName = "MivoHost";
    ProbeEffect effect(Vst2TestHost::callback());
    EXPECT_EQ(effect.getHostVendorString(), std::string(64, 'v'));
    EXPECT_EQ(effect.getHostProductString(), "MivoHost");
}

TEST(HostCalls, SaturateAVersionBeyondThirtyTwoBits)
{
    Vst2TestHost host;
    // 1 << 40 has all zero low 32 bits, so a plain cut to 32 bits would give 0; a saturated answer
    // cannot.
    host.versionAnswer = VstIntPtr{1} << 40;
    ProbeEffect effect(Vst2TestHost::callback());
    EXPECT_NE(effect.getMasterVersion(), 0);
}

} // namespace
