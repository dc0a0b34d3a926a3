/*
 * Checks when a parameter change marks the current preset as modified. A preset load or a state
 * read arms an echo window, measured on a fake tick counter. Changes up to 500 ms after arming
 * count as echoes and are ignored, while a later change marks the preset. A marking sends the
 * editor sink one GUIWantsUpdate state document with PresetModified set to true. The window must
 * hold across the 32-bit tick wrap, and nothing is marked before any arming, for an unchanged
 * value, or for an index without a descriptor.
 */
#include "FakeTickCounter.h"
#include "ProductParameters.h"
#include "RecordingSink.h"
#include "TestPlugInDSP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace
{
enum class Arming
{
    PresetLoad,
    StateRead,
};

struct EchoCase
{
    const char* name;
    Arming arming;
    // changeAfterMs is the number of ticks added after arming, before the change is made.
    std::uint32_t armedAtMs; // tick count of the load or read
    std::uint32_t changeAfterMs;
    bool modified;
};

std::ostream& operator<<(std::ostream& out, const EchoCase& row)
{
    return out << row.name;
}

class PresetModifiedRule : public testing::TestWithParam<EchoCase>
{
protected:
    // The sink is attached before any step, so every document sent later is recorded.
    PresetModifiedRule() { dsp.SetEditorSink(&sink); }

    void arm(Arming arming)
    {
        if (arming == Arming::PresetLoad)
        {
            // Loading preset 3 arms the window at the current tick.
            dsp.LoadPreset(3);
        }
        else
        {
            // Writing the object's own document and reading it straight back arms the window the
            // way a load does.
            PluginStateDocument document;
            dsp.GetStateDocument(document);
            dsp.SetStateDocument(document);
        }
        // Clearing the sink leaves only what the change after arming sends.
        sink.clear();
    }

    // ticks is declared before sink and dsp, so it is constructed before them and destroyed after
    // them.
    FakeTickCounter ticks;
    RecordingSink sink;
    TestPlugInDSP dsp;
    const int target = parameterId(ParamTarget);
};

TEST_P(PresetModifiedRule, OnlyAChangeAfterTheEchoWindowMarksThePreset)
{
    const EchoCase& row = GetParam();
    // The counter is set before arming, because the window is measured from the arming tick.
    ticks.set(row.armedAtMs);
    arm(row.arming);
    ticks.advance(row.changeAfterMs);

    dsp.SetParameterValue(target, 0.25f);

    EXPECT_EQ(dsp.IsPresetModified(), row.modified);
    if (!row.modified)
    {
        EXPECT_TRUE(sink.documents.empty());
        return;
    }
    ASSERT_EQ(sink.documents.size(), 1u);
    const auto& sent = sink.documents.front();
    EXPECT_FALSE(sent.toBinding);
    EXPECT_EQ(sent.action(), "GUIWantsUpdate");
    EXPECT_EQ(sent.document.get<std::string>("PluginState.PluginInfo.PresetModified"), "true");
    EXPECT_EQ(dsp.GetParameter(target), 0.25f);
}

// Worked numbers: 500 ms still counts as an echo and 501 ms does not. From 0xFFFFFF00, adding 400
// passes zero (256 ticks before the wrap, 144 after), yet the test expects it to count as 400 ms,
// inside the window.
INSTANTIATE_TEST_SUITE_P(
    Timing, PresetModifiedRule,
    testing::Values(EchoCase{"EchoAt400msAfterLoad", Arming::PresetLoad, 1000, 400, false},
                    EchoCase{"EchoAt500msAfterLoad", Arming::PresetLoad, 1000, 500, false},
                    EchoCase{"ChangeAt501msAfterLoad", Arming::PresetLoad, 1000, 501, true},
                    EchoCase{"ChangeAt600msAfterLoad", Arming::PresetLoad, 1000, 600, true},
                    EchoCase{"EchoAt400msAcrossTheWrap", Arming::PresetLoad, 0xFFFFFF00u, 400, false},
                    EchoCase{"ChangeAt600msAcrossTheWrap", Arming::PresetLoad, 0xFFFFFF00u, 600, true},
                    EchoCase{"EchoAt400msAfterStateRead", Arming::StateRead, 5000, 400, false},
                    EchoCase{"ChangeAt600msAfterStateRead", Arming::StateRead, 5000, 600, true}),
    [](const testing::TestParamInfo<EchoCase>& info) { return info.param.name; });

// After the first marking, further changes 600 ms later, even to another parameter, send no second
// document.
TEST_F(PresetModifiedRule, TheEditorIsToldOncePerModification)
{
    arm(Arming::PresetLoad);
    ticks.advance(600);
    dsp.SetParameterValue(target, 0.25f);
    ticks.advance(600);
    dsp.SetParameterValue(target, 0.5f);
    dsp.SetParameterValue(parameterId(ParamMaxBoost), 0.5f);
    EXPECT_EQ(sink.documents.size(), 1u);

    // The next load starts a new round.
    dsp.LoadPreset(7);
    // A new load clears the flag, so a change past its own window marks the preset again and sends
    // one more document.
    EXPECT_FALSE(dsp.IsPresetModified());
    sink.clear();
    ticks.advance(600);
    dsp.SetParameterValue(target, 0.25f);
    EXPECT_EQ(sink.documents.size(), 1u);
}

// A state read 60 s after a load takes PresetModified from its document, false here, instead of
// marking the preset. It sends one document carrying that value.
TEST_F(PresetModifiedRule, AStateReadKeepsTheWordOfItsDocument)
{
    PluginStateDocument document;
    dsp.GetStateDocument(document);
    document.put("PluginState.PluginInfo.CurrentPreset", "Film");
    for (auto& [name, child] : document.get_child("PluginState.Parameters"))
    {
        child.put("Value", "0.125");
    }
    arm(Arming::PresetLoad);
    ticks.advance(60000);

    dsp.SetStateDocument(document);

    EXPECT_FALSE(dsp.IsPresetModified());
    EXPECT_EQ(dsp.GetCurrentPresetName(), "Film");
    EXPECT_EQ(dsp.GetParameter(target), 0.125f);
    ASSERT_EQ(sink.documents.size(), 1u);
    EXPECT_EQ(sink.documents[0].document.get<std::string>("PluginState.PluginInfo.PresetModified"), "false");
    // Changes after the read's own echo window count again.
    ticks.advance(600);
    dsp.SetParameterValue(target, 0.5f);
    EXPECT_TRUE(dsp.IsPresetModified());
}

TEST_F(PresetModifiedRule, NothingIsMarkedBeforeAnyLoadOrStateRead)
{
    // Without any arming, a change even 100 s later is not counted.
    ticks.advance(100000);
    dsp.SetParameterValue(target, 0.25f);
    EXPECT_FALSE(dsp.IsPresetModified());
    EXPECT_TRUE(sink.documents.empty());
}
} // namespace

namespace
{
// Long after a load, neither a parameter set to the value it has nor an index without a descriptor
// (a product's status value) modifies the preset, and the editor gets no document.
TEST_F(PresetModifiedRule, OnlyAnotherValueOfAParameterCounts)
{
    arm(Arming::PresetLoad);
    ticks.advance(60000);
    // Five past the last parameter's id lies an index with no descriptor.
    const int noDescriptor = parameterId(ParamSurroundChannelOrder) + 5;

    // Setting a parameter to the value it already has must not count.
    dsp.SetParameterValue(target, dsp.GetParameter(target));
    dsp.SetParameterValue(noDescriptor, 0.75f);
    EXPECT_FALSE(dsp.IsPresetModified());
    EXPECT_TRUE(sink.documents.empty());

    // This picks a value that surely differs from the current one.
    dsp.SetParameterValue(target, dsp.GetParameter(target) == 0.25f ? 0.5f : 0.25f);
    EXPECT_TRUE(dsp.IsPresetModified());
    EXPECT_EQ(sink.documents.size(), 1u);
}
} // namespace
