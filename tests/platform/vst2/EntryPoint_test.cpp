// The library entry point, through a plug-in library a host opens with dlopen.
#include "DynamicSymbols.h"
#include "Vst2TestHost.h"

#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2Library;
using mivotest::Vst2TestHost;

const std::string kLibrary = MIVO_VST2_ENTRY_TEST_PLUGIN;

TEST(EntryPoint, IsExportedUnderBothNamesAndNothingElse)
{
    // The exported set must hold exactly the two entry names and no other symbol.
    EXPECT_EQ(mivotest::exportedSymbols(kLibrary), (std::set<std::string>{"VSTPluginMain", "main"}));
    Vst2Library library(kLibrary);
    ASSERT_NE(library.entry("VSTPluginMain"), nullptr);
    // Both names must resolve to the same function.
    EXPECT_EQ(library.entry("main"), library.entry("VSTPluginMain"));
}

TEST(EntryPoint, HandsOutTheEffectOfAHostWithAVersion)
{
    Vst2TestHost host;
    Vst2Library library(kLibrary);
    // The plug-in's constructor calls back into this host while the effect is being made.
    Vst2Effect effect(library.entry()(Vst2TestHost::callback()));
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_EQ(effect.get()->magic, kEffectMagic);
    // This is the value entryTestNeighbourId returns, so the plug-in must have loaded its
    // neighbour library.
    EXPECT_EQ(effect.get()->uniqueID, 0x4E656967); // from the library beside the plug-in
    EXPECT_EQ(effect.process({{0.5f, -0.25f}}, 1), (std::vector<std::vector<float>>{{0.5f, -0.25f}}));

    // The first call asks for the version, before any effect exists.
    const auto calls = host.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().opcode, audioMasterVersion);
    EXPECT_FALSE(calls.front().withEffect);
    EXPECT_EQ(effect.close(), 1);
}

TEST(EntryPoint, HandsOutNothingWithoutAHostVersionOrCallback)
{
    Vst2Library library(kLibrary);
    EXPECT_EQ(library.entry()(nullptr), nullptr);

    Vst2TestHost host;
    // A version answer of 0 must stop creation after that single call, as the call count shows.
    host.versionAnswer = 0;
    EXPECT_EQ(library.entry()(Vst2TestHost::callback()), nullptr);
    EXPECT_EQ(host.calls().size(), 1u);
}

TEST(EntryPoint, HandsOutNothingWhenMakingTheEffectFails)
{
    Vst2TestHost host;
    // PassEffect's constructor throws bad_alloc when canHostDo answers exactly 1 to this text; the
    // entry point must turn that into a null effect.
    host.canDoAnswers["entryTestThrow"] = 1;
    Vst2Library library(kLibrary);
    EXPECT_EQ(library.entry()(Vst2TestHost::callback()), nullptr);
}

} // namespace
