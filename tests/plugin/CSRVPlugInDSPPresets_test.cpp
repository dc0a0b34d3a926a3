/*
 * Tests how the plug-in numbers, loads, reads and saves presets across its DSP algorithm objects.
 * Each object's presets get a run of global preset numbers and each object's parameters a run of
 * parameter indices, recorded as offsets; lookups map a global number back to an owner and a local
 * number. PresetNumbering attaches a RecordingSink so a test can count the documents sent to the
 * editor. UserPresets attaches a RecordingPresetListener to a TestPlugInDSP built with true, and a
 * default-built one is shown to ignore saves and deletes.
 */
#include "FakeTickCounter.h"
#include "ProductParameters.h"
#include "RecordingSink.h"
#include "TestPlugInDSP.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// The order here is the global numbering for one object: the tests below load 3 as "EBU R128
// Normal", read 4 as "EBU R128 Short Form Cnt", and load 6 as "CD Master" and 7 as "Film".
const std::vector<std::string> kFactoryNames = {
    "Default", "ATSC A/85", "ARIB TR-B32", "EBU R128 Normal", "EBU R128 Short Form Cnt",
    "OP-59",   "CD Master", "Film",        "Mobile",          "iTunes"};

// Snapshots all eight values from kValueIndexBase on, so a test can compare the whole set before
// and after a load.
std::vector<float> parameterValues(CSRVPlugInDSP& dsp)
{
    std::vector<float> values;
    for (int i = 0; i < 8; ++i)
    {
        values.push_back(dsp.GetParameter(kValueIndexBase + i));
    }
    return values;
}

class PresetNumbering : public testing::Test
{
protected:
    // The sink is set in the constructor, so every load in every test already reaches the
    // recording sink.
    PresetNumbering() { dsp.SetEditorSink(&sink); }

    // Members are built in declaration order, so the tick counter exists before dsp and outlives
    // it.
    FakeTickCounter ticks;
    RecordingSink sink;
    TestPlugInDSP dsp;
};

TEST_F(PresetNumbering, SetUpNumbersTheOneObjectFromZero)
{
    EXPECT_EQ(dsp.GetDSPObjectNames(), std::vector<std::string>{"Mv6n"});
    // With one object, its parameters start at kValueIndexBase and its presets at global number 0.
    EXPECT_EQ(dsp.GetParameterOffsets(), std::vector<int>{kValueIndexBase});
    EXPECT_EQ(dsp.GetPresetOffsets(), std::vector<int>{0});
    EXPECT_EQ(dsp.GetFactoryPresetNames(), kFactoryNames);
    ASSERT_EQ(dsp.GetFactoryPresetInfos().size(), 10u);
    // Info strings join the owner's name and the preset name with " : ".
    EXPECT_EQ(dsp.GetFactoryPresetInfos()[4], "Mv6n : EBU R128 Short Form Cnt");
    EXPECT_EQ(dsp.GetFactoryPresetOwners(), std::vector<std::string>(10, "Mv6n"));
    EXPECT_TRUE(dsp.GetUserPresetNames().empty());
    EXPECT_TRUE(dsp.GetUserPresetInfos().empty());
    EXPECT_TRUE(dsp.GetUserPresetOwners().empty());
}

TEST_F(PresetNumbering, LoadingAPresetAppliesItAndTellsTheEditor)
{
    dsp.LoadPreset(3);
    EXPECT_EQ(dsp.GetSelectedPresetNumber(), 3);
    EXPECT_EQ(dsp.GetCurrentPresetName(), "EBU R128 Normal");
    EXPECT_EQ(dsp.GetParameterText(parameterId(ParamTarget), false, true), "-23.0 LUFS");
    EXPECT_TRUE(dsp.IsStateLoaded());
    // A load sends exactly one document, asking the editor to update with the new preset name.
    ASSERT_EQ(sink.documents.size(), 1u);
    EXPECT_EQ(sink.documents[0].action(), "GUIWantsUpdate");
    EXPECT_EQ(sink.documents[0].document.get<std::string>("PluginState.PluginInfo.CurrentPreset"), "EBU R128 Normal");
}

struct MissingPresetCase
{
    const char* name;
    int number;
};

// Lets gtest print a failing row by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const MissingPresetCase& row)
{
    return out << row.name;
}

class LoadingAMissingPreset : public PresetNumbering, public testing::WithParamInterface<MissingPresetCase>
{
};

TEST_P(LoadingAMissingPreset, AppliesNothingButStillCountsAsALoad)
{
    dsp.LoadPreset(7);
    // 600 ticks after the load, this edit does mark the preset modified, unlike the 400-tick echo
    // checked at the end.
    ticks.advance(600);
    dsp.SetParameterValue(parameterId(ParamTarget), 0.25f);
    ASSERT_TRUE(dsp.IsPresetModified());
    const std::vector<float> before = parameterValues(dsp);
    sink.clear();
    // Moves well past the earlier load so that the load below gets its own stamp.
    ticks.advance(5000);

    // An out-of-range number changes no value and keeps the name "Film", yet clears the modified
    // flag and still tells the editor.
    dsp.LoadPreset(GetParam().number);

    EXPECT_EQ(parameterValues(dsp), before);
    EXPECT_EQ(dsp.GetCurrentPresetName(), "Film");
    EXPECT_FALSE(dsp.IsPresetModified());
    ASSERT_EQ(sink.documents.size(), 1u);
    EXPECT_EQ(sink.documents[0].action(), "GUIWantsUpdate");
    // The load was stamped: an echo 400 ms later does not mark the preset.
    sink.clear();
    ticks.advance(400);
    // Only 400 ticks after the load, this edit neither marks the preset nor sends a document.
    dsp.SetParameterValue(parameterId(ParamTarget), 0.5f);
    EXPECT_FALSE(dsp.IsPresetModified());
    EXPECT_TRUE(sink.documents.empty());
}

// The most negative int is written as -2147483647 - 1 because the literal 2147483648 does not fit
// an int, so negating it would give a wider type.
INSTANTIATE_TEST_SUITE_P(Numbers, LoadingAMissingPreset,
                         testing::Values(MissingPresetCase{"PastTheLastPreset", 42}, MissingPresetCase{"Negative", -1},
                                         MissingPresetCase{"MostNegative", -2147483647 - 1}),
                         [](const testing::TestParamInfo<MissingPresetCase>& info) { return info.param.name; });

TEST_F(PresetNumbering, PresetValuesAreNormalisedAndLeaveThePresetApplied)
{
    const CSRVPlugInDSP::ValueMap values = dsp.GetPresetValues(4);

    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values.begin()->first, kValueIndexBase);
    // Plain position 1 of the three-entry channel-order list gives 0.5.
    EXPECT_FLOAT_EQ(values.at(parameterId(ParamSurroundChannelOrder)), 0.5f);
    // -23 LUFS on the linear range -32..-12.
    EXPECT_FLOAT_EQ(values.at(parameterId(ParamTarget)), 0.45f);
    // Reading a preset's values applies it to the DSP object as a side effect: target -23 gives
    // (-23 + 32) / 20 = 0.45.
    EXPECT_EQ(dsp.GetCurrentDSP()->GetCurrentPreset()->name, "EBU R128 Short Form Cnt");
    EXPECT_FLOAT_EQ(dsp.GetParameter(parameterId(ParamTarget)), 0.45f);
    // The plug-in's own preset state and the editor are left alone.
    EXPECT_EQ(dsp.GetCurrentPresetName(), "-");
    EXPECT_FALSE(dsp.IsStateLoaded());
    EXPECT_TRUE(sink.documents.empty());
}

TEST_F(PresetNumbering, PresetValuesOfEveryFactoryPresetMatchItsTable)
{
    for (int number = 0; number < 10; ++number)
    {
        const CSRVPlugInDSP::ValueMap values = dsp.GetPresetValues(number);
        const CSRVAudioPreset* preset = dsp.GetCurrentDSP()->GetPreset(number);
        ASSERT_NE(preset, nullptr);
        for (int i = 0; i < 8; ++i)
        {
            // The expectation goes through the plug-in's own PlainToNormalised, so the check
            // follows each preset's table instead of hand-written numbers.
            const float expected = dsp.PlainToNormalised(kValueIndexBase + i, preset->values[i]);
            EXPECT_FLOAT_EQ(values.at(kValueIndexBase + i), expected) << number << " " << i;
        }
    }
}

// Records each save and delete callback in the order they arrive; the other callbacks do nothing.
class RecordingPresetListener : public ISRVPresetListener
{
public:
    struct Saved
    {
        CSRVAudioPreset* preset;
        CSRVDSPAlgInterface* object;
        bool overwrite;
    };

    void ReservedSlot1() override {}
    void DSPObjectRegistered(CSRVDSPAlgInterface*, int&) override {}
    void PresetDeleted(const std::string& name, CSRVDSPAlgInterface* object) override
    {
        deleted.emplace_back(name, object);
    }
    void PresetSaved(CSRVAudioPreset* preset, CSRVDSPAlgInterface* object, bool overwrite) override
    {
        saved.push_back({preset, object, overwrite});
    }

    std::vector<Saved> saved;
    std::vector<std::pair<std::string, CSRVDSPAlgInterface*>> deleted;
};

class UserPresets : public testing::Test
{
protected:
    // With the listener set, saves and deletes take effect and are reported to it.
    UserPresets() { dsp.SetPresetListener(&listener); }

    FakeTickCounter ticks;
    RecordingPresetListener listener;
    // Built with true; the last user-preset test shows that a default-built instance ignores saves
    // and deletes.
    TestPlugInDSP dsp{true};
};

TEST_F(UserPresets, OverwriteReplacesTheCurrentPresetWhateverTheName)
{
    dsp.LoadPreset(7);
    // Normalised 0.0 is the bottom of the target range, -32 LUFS.
    dsp.SetParameterValue(parameterId(ParamTarget), 0.0f); // -32 LUFS
    // With overwrite set, the name is ignored: Film's values are replaced in place, so the count
    // stays 10 and no "Anything" exists.
    dsp.SaveUserPreset("Anything", true);

    CSRVDSPAlgInterface* object = dsp.GetCurrentDSP();
    EXPECT_EQ(object->GetPresetCount(), 10);
    EXPECT_EQ(object->FindPreset("Anything"), nullptr);
    const CSRVAudioPreset* film = object->GetPreset(7);
    ASSERT_EQ(film->name, "Film");
    // Presets store plain values, so the new target reads -32 rather than 0.0.
    EXPECT_EQ(film->values, (std::vector<float>{-32, 12, -18, -6, 0, 0, 1, 1}));
    ASSERT_EQ(listener.saved.size(), 1u);
    EXPECT_EQ(listener.saved[0].preset, film);
    EXPECT_EQ(listener.saved[0].object, object);
    EXPECT_TRUE(listener.saved[0].overwrite);
}

TEST_F(UserPresets, SaveAsAddsAUserPresetThatTheListsShowAfterARebuild)
{
    dsp.LoadPreset(6);
    dsp.SaveUserPreset("Mine", false);
    // Overwriting writes onto "CD Master" again, so only the first save adds a preset.
    dsp.SaveUserPreset("Mine too", true); // the current preset is still "CD Master"
    CSRVDSPAlgInterface* object = dsp.GetCurrentDSP();
    // The new user preset is appended at local number 10, after the factory presets, with
    // isFactory 0.
    ASSERT_EQ(object->GetPresetCount(), 11);
    EXPECT_EQ(object->GetPreset(10)->name, "Mine");
    EXPECT_EQ(object->GetPreset(10)->isFactory, 0);
    EXPECT_EQ(object->GetPreset(10)->values, object->GetPreset(6)->values);

    // The user lists are checked only after RebuildPresetLists.
    dsp.RebuildPresetLists();
    EXPECT_EQ(dsp.GetFactoryPresetNames(), kFactoryNames);
    EXPECT_EQ(dsp.GetUserPresetNames(), std::vector<std::string>{"Mine"});
    EXPECT_EQ(dsp.GetUserPresetInfos(), std::vector<std::string>{"Mv6n : Mine"});
    EXPECT_EQ(dsp.GetUserPresetOwners(), std::vector<std::string>{"Mv6n"});

    // Deleting by name removes the preset and reports the name to the listener.
    dsp.DeleteUserPreset("Mine");
    EXPECT_EQ(object->GetPresetCount(), 10);
    ASSERT_EQ(listener.deleted.size(), 1u);
    EXPECT_EQ(listener.deleted[0].first, "Mine");
}

TEST_F(UserPresets, NothingHappensWithoutListenerOrWithUserPresetsOff)
{
    // Without a listener, neither the save nor the delete of the factory "Default" changes the
    // count.
    dsp.SetPresetListener(nullptr);
    dsp.SaveUserPreset("Mine", false);
    dsp.DeleteUserPreset("Default");
    EXPECT_EQ(dsp.GetCurrentDSP()->GetPresetCount(), 10);

    // Default-built, so even with a listener nothing is saved or deleted and no callback arrives.
    TestPlugInDSP product;
    product.SetPresetListener(&listener);
    product.SaveUserPreset("Mine", false);
    product.DeleteUserPreset("Default");
    EXPECT_EQ(product.GetCurrentDSP()->GetPresetCount(), 10);
    EXPECT_TRUE(listener.saved.empty());
    EXPECT_TRUE(listener.deleted.empty());
}

// Two DSP algorithm objects: their presets and parameters are numbered one after the other.
TEST(PresetNumberingOfTwoObjects, GlobalNumbersFindTheirOwners)
{
    FakeTickCounter ticks;
    TestPlugInDSP dsp;
    CSRVDSPAlgInterface* second = dsp.AddDSPObject(1, std::make_unique<TestDSPObject>());
    // The offsets and lists below are read after SetUpDSPObjects has run with both objects in
    // place.
    dsp.SetUpDSPObjects();
    CSRVDSPAlgInterface* first = dsp.GetCurrentDSP();
    ASSERT_NE(first, second);

    // The second object's presets start at 10, after the first's ten, and its parameters eight
    // indices later.
    EXPECT_EQ(dsp.GetPresetOffsets(), (std::vector<int>{0, 10}));
    EXPECT_EQ(dsp.GetParameterOffsets(), (std::vector<int>{kValueIndexBase, kValueIndexBase + 8}));
    EXPECT_EQ(dsp.GetDSPObjectNames(), (std::vector<std::string>{"Mv6n", "DSP"}));
    EXPECT_EQ(dsp.GetFactoryPresetNames().size(), 20u);
    // Global 13 is local 13 - 10 = 3 of the second object, "EBU R128 Normal".
    EXPECT_EQ(dsp.GetFactoryPresetInfos()[13], "DSP : EBU R128 Normal");
    // These offsets are relative to the first object, 8 and 0, not absolute parameter indices.
    EXPECT_EQ(dsp.GetParameterOffset(second), 8);
    EXPECT_EQ(dsp.GetParameterOffset(first), 0);

    int local = -1;
    EXPECT_EQ(dsp.FindPresetOwnerByOffset(13, local), second);
    EXPECT_EQ(local, 3);
    EXPECT_EQ(dsp.FindPresetOwnerByOffset(9, local), first);
    EXPECT_EQ(local, 9);
    // A negative number has no owner and gives null.
    EXPECT_EQ(dsp.FindPresetOwnerByOffset(-1, local), nullptr);
    EXPECT_EQ(dsp.FindPresetOwner(13, local), second);
    EXPECT_EQ(local, 3);
    // Unlike the by-offset lookup, 25, past the twenty presets, is answered with the first object
    // and local 0.
    EXPECT_EQ(dsp.FindPresetOwner(25, local), first);
    EXPECT_EQ(local, 0);

    // Loading a preset of the second object applies it there.
    dsp.LoadPreset(17);
    // Global 17 is local 7 of the second object, "Film"; the first object keeps "Default".
    EXPECT_EQ(second->GetCurrentPreset()->name, "Film");
    EXPECT_EQ(first->GetCurrentPreset()->name, "Default");
}
} // namespace
