/*
 * Tests of CSRVDSPAlgInterface, run through TestDSPObject, covering its framework defaults, its
 * takeover of a bound parameter table, parameter setting, channel and property setters with their
 * two change flags, and the preset store. A default-constructed TestDSPObject comes up with eight
 * parameter descriptors and ten factory presets with "Default" current, while TestDSPObject(false)
 * starts empty. The preset tests drive AddPreset, LoadPresetByName/LoadPresetByIndex, FindPreset
 * and DeletePreset against one object and then check descriptor values, the current preset and
 * HasChanged. The free helpers flatten the store and the descriptor map into vectors so that whole
 * states can be compared before and after an operation.
 */
#include "CSRVDSPAlgInterface.h"
#include "ProductParameters.h"
#include "TestDSPObject.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Collects preset names in the store's iteration order, which is the index order the tests expect.
std::vector<std::string> presetNames(const CSRVDSPAlgInterface& dsp)
{
    std::vector<std::string> names;
    for (const auto& [index, preset] : dsp.GetPresets())
    {
        names.push_back(preset->name);
    }
    return names;
}

// Collects the store's keys so tests can check that indices stay dense after deletes.
std::vector<int> presetIndices(const CSRVDSPAlgInterface& dsp)
{
    std::vector<int> indices;
    for (const auto& [index, preset] : dsp.GetPresets())
    {
        indices.push_back(index);
    }
    return indices;
}

// Pairs each descriptor's plain and normalised value in id order, giving a snapshot that shows
// whether an operation touched any parameter.
std::vector<std::pair<double, double>> parameterValues(const CSRVDSPAlgInterface& dsp)
{
    std::vector<std::pair<double, double>> values;
    for (const auto& [id, descriptor] : dsp.GetParameters())
    {
        values.emplace_back(descriptor.plainValue, descriptor.normalisedValue);
    }
    return values;
}

// Builds an unowned user preset; the value count decides whether the store will apply it to the
// eight-parameter table.
std::unique_ptr<CSRVAudioPreset> userPreset(const std::string& name, std::vector<float> values)
{
    return std::make_unique<CSRVAudioPreset>(name, std::move(values), 0);
}

// Factory presets in store order, so "OP-59" sits at index 5 and "Film" at index 7, the positions
// the preset tests rely on.
const std::vector<std::string> kFactoryNames = {
    "Default", "ATSC A/85", "ARIB TR-B32", "EBU R128 Normal", "EBU R128 Short Form Cnt",
    "OP-59",   "CD Master", "Film",        "Mobile",          "iTunes"};

TEST(CSRVDSPAlgInterface, StartsWithTheFrameworkDefaults)
{
    // The false argument leaves the object without a table, so every count below is zero and there
    // is no current preset.
    TestDSPObject dsp(false);
    EXPECT_EQ(dsp.GetSampleRate(), 48000.0);
    EXPECT_EQ(dsp.GetBlockSize(), 256);
    EXPECT_EQ(dsp.GetTempo(), 120.0);
    EXPECT_EQ(dsp.GetIntProperty(), 0);
    EXPECT_EQ(dsp.GetFloatProperty(), 0.0f);
    EXPECT_EQ(dsp.GetAlgName(), "Sorvin Audio Plug-In");
    EXPECT_EQ(dsp.GetKindText(), "DSP");
    EXPECT_EQ(dsp.GetNumInputChannels(), 2);
    EXPECT_EQ(dsp.GetNumChannels(), 2);
    EXPECT_FALSE(dsp.HasChanged());
    EXPECT_FALSE(dsp.HasFormatChanged());
    EXPECT_EQ(dsp.GetParameterCount(), 0);
    EXPECT_EQ(dsp.GetPresetCount(), 0);
    EXPECT_EQ(dsp.GetCurrentPreset(), nullptr);
}

TEST(CSRVDSPAlgInterface, TakesOverTheTableBoundToItself)
{
    ParameterTable table;
    // A separate table built the same way, used only to compare descriptor names with the ones the
    // object took over.
    buildParameterTable(table, 0);
    TestDSPObject dsp;

    ASSERT_EQ(dsp.GetParameterCount(), 8);
    for (const auto& [id, descriptor] : dsp.GetParameters())
    {
        // Every descriptor must be rebound to the object that took over the table, not left
        // pointing at its builder.
        EXPECT_EQ(descriptor.owner, &dsp) << id;
        EXPECT_EQ(descriptor.name, table.parameters.at(id).name) << id;
    }
    EXPECT_EQ(presetNames(dsp), kFactoryNames);
    EXPECT_EQ(dsp.CountFactoryPresets(), 10);
    // The store holds copies: the table's presets may go with the table.
    EXPECT_NE(dsp.GetPreset(0), table.factoryPresets.at(0).get());
    ASSERT_NE(dsp.GetCurrentPreset(), nullptr);
    EXPECT_EQ(dsp.GetCurrentPreset()->name, "Default");
}

TEST(CSRVDSPAlgInterface, DescriptorLookupCoversExactlyTheIdsOfThisBuild)
{
    TestDSPObject dsp;
    ASSERT_NE(dsp.GetDescriptor(parameterId(ParamSurroundChannelOrder)), nullptr);
    EXPECT_EQ(dsp.GetDescriptor(parameterId(ParamSurroundChannelOrder))->name, "Surr. Ch. Order");
    // Both ids sit just outside the ids this build defines, so the lookup must return null rather
    // than a neighbouring descriptor.
    EXPECT_EQ(dsp.GetDescriptor(kValueIndexBase + 8), nullptr);
    EXPECT_EQ(dsp.GetDescriptor(kValueIndexBase - 1), nullptr);
}

// ---- Parameters ----

TEST(CSRVDSPAlgInterface, SetParameterStoresTheValueUnclampedAndMarksTheObject)
{
    TestDSPObject dsp;
    const int target = parameterId(ParamTarget);
    // The expectations fit a linear map over -32..-12 for the target: 0.5 gives -32 + 0.5 × 20 =
    // -22.
    dsp.SetParameter(target, 0.5);
    EXPECT_EQ(dsp.GetDescriptor(target)->normalisedValue, 0.5);
    EXPECT_EQ(dsp.GetDescriptor(target)->plainValue, -22);
    EXPECT_TRUE(dsp.HasChanged());

    // No clamping happens here: 1.5 maps past the top of the range to -32 + 1.5 × 20 = -2.
    dsp.SetParameter(target, 1.5);
    EXPECT_EQ(dsp.GetDescriptor(target)->plainValue, -2);
}

TEST(CSRVDSPAlgInterface, SetParameterOfAnIdWithoutDescriptorStillMarksTheObject)
{
    TestDSPObject dsp;
    const auto before = parameterValues(dsp);
    // An id with no descriptor leaves every value as it was, yet the object is still marked as
    // changed.
    dsp.SetParameter(kValueIndexBase + 8, 0.5);
    EXPECT_TRUE(dsp.HasChanged());
    EXPECT_EQ(parameterValues(dsp), before);
}

// ---- Channels, processing and properties ----

TEST(CSRVDSPAlgInterface, ChannelCountIsTheOutputCount)
{
    TestDSPObject dsp;
    // Mismatched counts are accepted, and GetNumChannels reports the output side.
    EXPECT_EQ(dsp.SetChannels(1, 6), 0);
    EXPECT_EQ(dsp.GetNumChannels(), 6);
    EXPECT_EQ(dsp.GetNumInputChannels(), 1);
}

TEST(CSRVDSPAlgInterface, BaseProcessLeavesTheOutputsAlone)
{
    TestDSPObject dsp;
    constexpr int kFrames = 64;
    std::array<std::vector<float>, 2> in;
    std::array<std::vector<float>, 2> out;
    for (int c = 0; c < 2; ++c)
    {
        in[c].resize(kFrames);
        out[c].resize(kFrames);
        for (int i = 0; i < kFrames; ++i)
        {
            // Inputs and outputs are filled with distinct values, and the scalar arrays with
            // sentinels, so any write by the base Process shows up in the comparisons.
            in[c][i] = 0.25f * static_cast<float>(i % 7) - 0.5f;
            out[c][i] = static_cast<float>(1000 * c + i);
        }
    }
    const auto inBefore = in;
    const auto outBefore = out;
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    float inputValues[2] = {7.0f, 7.0f};
    float outputValues[2] = {7.0f, 7.0f};
    int changed[4] = {-1, -1, -1, -1};
    int changedCount = 3;

    dsp.Process(inputs, outputs, inputValues, outputValues, kFrames, changed, &changedCount);

    EXPECT_EQ(out, outBefore);
    EXPECT_EQ(in, inBefore);
    // The changed-parameter count keeps its incoming 3, so the base Process reports nothing.
    EXPECT_EQ(changedCount, 3);
    EXPECT_EQ(inputValues[0], 7.0f);
}

// One property setter, a check that its value was stored, and whether it must raise the format
// flag.
struct FlagCase
{
    const char* name;
    std::function<void(CSRVDSPAlgInterface&)> operation;
    std::function<bool(CSRVDSPAlgInterface&)> stored;
    bool formatChanged;
};

std::ostream& operator<<(std::ostream& out, const FlagCase& c)
{
    return out << c.name;
}

class PropertySetters : public testing::TestWithParam<FlagCase>
{
};

TEST_P(PropertySetters, StoreTheValueAndSetOnlyTheFormatFlagForTheFormat)
{
    const FlagCase& c = GetParam();
    TestDSPObject dsp;
    c.operation(dsp);
    EXPECT_TRUE(c.stored(dsp));
    EXPECT_EQ(dsp.HasFormatChanged(), c.formatChanged);
    // No property setter marks the parameter-change flag; only sample rate and block size raise
    // the format flag, and SetChannels does not.
    EXPECT_FALSE(dsp.HasChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Properties, PropertySetters,
    testing::Values(
        FlagCase{"SampleRate", [](CSRVDSPAlgInterface& d) { d.SetSampleRate(96000.0); },
                 [](CSRVDSPAlgInterface& d) { return d.GetSampleRate() == 96000.0; }, true},
        FlagCase{"BlockSize", [](CSRVDSPAlgInterface& d) { d.SetBlockSize(512); },
                 [](CSRVDSPAlgInterface& d) { return d.GetBlockSize() == 512; }, true},
        FlagCase{"Tempo", [](CSRVDSPAlgInterface& d) { d.SetTempo(90.0); },
                 [](CSRVDSPAlgInterface& d) { return d.GetTempo() == 90.0; }, false},
        FlagCase{"IntProperty", [](CSRVDSPAlgInterface& d) { d.SetIntProperty(3); },
                 [](CSRVDSPAlgInterface& d) { return d.GetIntProperty() == 3; }, false},
        FlagCase{"FloatProperty", [](CSRVDSPAlgInterface& d) { d.SetFloatProperty(0.75f); },
                 [](CSRVDSPAlgInterface& d) { return d.GetFloatProperty() == 0.75f; }, false},
        FlagCase{"Channels", [](CSRVDSPAlgInterface& d) { d.SetChannels(6, 6); },
                 [](CSRVDSPAlgInterface& d) { return d.GetNumInputChannels() == 6; }, false}),
    testing::PrintToStringParamName());

// ---- The preset store ----

class PresetStore : public testing::Test
{
protected:
    TestDSPObject dsp;
};

TEST_F(PresetStore, ApplyingAPresetSetsEveryValueAndMakesItCurrent)
{
    dsp.LoadPresetByName("EBU R128 Short Form Cnt");
    // Plain and normalised pairs per parameter; e.g. target -23 over -32..-12 gives 9 / 20 = 0.45,
    // and peak threshold -1 over -12..0 gives 11/12.
    const std::vector<std::pair<double, double>> expected = {
        {-23, 0.45}, {12, 0.5}, {-18, 0.25}, {-18, 0.6}, {-1, 11.0 / 12.0}, {0, 0}, {0, 0}, {1, 0.5}};
    const auto values = parameterValues(dsp);
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ(values[i].first, expected[i].first) << i;
        EXPECT_NEAR(values[i].second, expected[i].second, 1e-12) << i;
    }
    ASSERT_NE(dsp.GetCurrentPreset(), nullptr);
    EXPECT_EQ(dsp.GetCurrentPreset()->name, "EBU R128 Short Form Cnt");
    EXPECT_TRUE(dsp.HasChanged());

    dsp.LoadPresetByIndex(7);
    EXPECT_EQ(dsp.GetCurrentPreset(), dsp.GetPreset(7));
    // Index 7 is "Film", whose peak threshold is 0.
    EXPECT_EQ(dsp.GetDescriptor(parameterId(ParamTruePeakThreshold))->plainValue, 0);
}

TEST_F(PresetStore, CountMismatchChangesNothingNotEvenTheCurrentPreset)
{
    dsp.LoadPresetByName("Film");
    // Clearing the flag first lets the final HasChanged check prove that the rejected loads marked
    // nothing.
    dsp.ClearChanged();
    const auto before = parameterValues(dsp);
    CSRVAudioPreset* film = dsp.GetCurrentPreset();
    // Seven and nine values against eight parameters; "Long" lands at index 11, after "Short" at
    // 10.
    dsp.AddPreset(userPreset("Short", {-30, 0, 0, 0, 0, 0, 0}));
    dsp.AddPreset(userPreset("Long", {-30, 0, 0, 0, 0, 0, 0, 0, 0}));

    dsp.LoadPresetByName("Short");
    dsp.LoadPresetByIndex(11);

    EXPECT_EQ(parameterValues(dsp), before);
    EXPECT_EQ(dsp.GetCurrentPreset(), film);
    EXPECT_FALSE(dsp.HasChanged());
}

TEST_F(PresetStore, UnknownPresetChangesNothing)
{
    const auto before = parameterValues(dsp);
    // Names match case-sensitively, 10 is one past the last factory index, and -1 is negative, so
    // all three loads miss.
    dsp.LoadPresetByName("film");
    dsp.LoadPresetByIndex(10);
    dsp.LoadPresetByIndex(-1);
    EXPECT_EQ(parameterValues(dsp), before);
    EXPECT_EQ(dsp.GetCurrentPreset()->name, "Default");
    EXPECT_FALSE(dsp.HasChanged());
}

TEST_F(PresetStore, OutOfRangeValuesAreClamped)
{
    // Each value lies beyond one end of its range, e.g. -40 clamps to the target minimum -32
    // (normalised 0) and 30 clamps to the max boost top of 24 (normalised 1).
    dsp.AddPreset(userPreset("Wild", {-40, 30, -30, 0, 5, 3, -1, 7}));
    dsp.LoadPresetByName("Wild");
    const std::vector<std::pair<double, double>> expected = {{-32, 0}, {24, 1}, {-24, 0}, {-6, 1},
                                                             {0, 1},   {1, 1},  {0, 0},   {2, 1}};
    EXPECT_EQ(parameterValues(dsp), expected);
}

TEST_F(PresetStore, FindPresetMatchesTheWholeNameExactlyAndTakesTheFirst)
{
    EXPECT_EQ(dsp.FindPreset("Film"), dsp.GetPreset(7));
    EXPECT_EQ(dsp.FindPreset("film"), nullptr);
    EXPECT_EQ(dsp.FindPreset("Fil"), nullptr);
    EXPECT_EQ(dsp.FindPreset("Film "), nullptr);
    // A second "Film" does not shadow the factory one, because lookup returns the lowest-indexed
    // match.
    dsp.AddPreset(userPreset("Film", {-20, 12, -18, -6, 0, 0, 1, 1}));
    EXPECT_EQ(dsp.FindPreset("Film"), dsp.GetPreset(7));
}

TEST_F(PresetStore, AddPresetTakesTheIndexAfterTheLargest)
{
    // An empty value list is enough here because the preset is only stored, never loaded.
    CSRVAudioPreset* mine = dsp.AddPreset(userPreset("Mine", {}));
    EXPECT_EQ(dsp.GetPreset(10), mine);
    // Deleting index 0 re-indexes the store densely, so "Mine" moves from 10 to 9 and the next add
    // again gets 10.
    dsp.DeletePreset("Default");
    EXPECT_EQ(dsp.GetPreset(9), mine);
    dsp.AddPreset(userPreset("Next", {}));
    EXPECT_EQ(dsp.GetPreset(10)->name, "Next");

    TestDSPObject empty(false);
    // With no presets at all, the first add gets index 0.
    empty.AddPreset(userPreset("First", {}));
    EXPECT_EQ(presetIndices(empty), std::vector<int>{0});
}

TEST_F(PresetStore, FactoryCountIgnoresUserPresetsAndFollowsDeletes)
{
    dsp.AddPreset(userPreset("Mine", {}));
    EXPECT_EQ(dsp.CountFactoryPresets(), 10);
    // The factory count falls with a deleted factory preset, while the user preset keeps the total
    // at ten.
    dsp.DeletePreset("OP-59");
    EXPECT_EQ(dsp.CountFactoryPresets(), 9);
    EXPECT_EQ(dsp.GetPresetCount(), 10);
}

struct DeleteCase
{
    const char* name;
    std::vector<std::string> added; // user presets appended after the factory ones
    int currentIndex;               // loaded before the delete
    const char* deleted;
    std::vector<std::string> namesAfter;
    int currentAfter; // index of the current preset after the delete
};

std::ostream& operator<<(std::ostream& out, const DeleteCase& c)
{
    return out << c.name;
}

// Expected names after a delete: the factory list without the given name, then the appended user
// presets; an empty removed name drops nothing.
std::vector<std::string> factoryWithout(const std::string& removed, std::vector<std::string> appended = {})
{
    std::vector<std::string> names;
    for (const std::string& name : kFactoryNames)
    {
        if (name != removed)
        {
            names.push_back(name);
        }
    }
    names.insert(names.end(), appended.begin(), appended.end());
    return names;
}

class DeletePreset : public testing::TestWithParam<DeleteCase>
{
};

// In "DuplicateNameLosesOnlyItsFirst", "Mine", "Other", "Mine" take indices 10 to 12; the first
// "Mine" goes, and current index 3 is untouched because it is a factory preset.
TEST_P(DeletePreset, RemovesTheFirstNamesakeAndKeepsIndicesDense)
{
    const DeleteCase& c = GetParam();
    TestDSPObject dsp;
    for (const std::string& name : c.added)
    {
        dsp.AddPreset(userPreset(name, {-24, 12, -18, -6, -2, 0, 1, 1}));
    }
    // In "OtherPresetKeepsTheCurrentOne", "Film" is current at 7; removing "OP-59" at 5 shifts
    // "Film" down to 6, which must still be current.
    dsp.LoadPresetByIndex(c.currentIndex);

    dsp.DeletePreset(c.deleted);

    EXPECT_EQ(presetNames(dsp), c.namesAfter);
    std::vector<int> dense(c.namesAfter.size());
    for (std::size_t i = 0; i < dense.size(); ++i)
    {
        dense[i] = static_cast<int>(i);
    }
    EXPECT_EQ(presetIndices(dsp), dense);
    // After "FirstPresetWhileCurrentMakesTheNextOneCurrent", index 0 holds "ATSC A/85", which
    // becomes current.
    ASSERT_NE(dsp.GetPreset(c.currentAfter), nullptr);
    EXPECT_EQ(dsp.GetCurrentPreset(), dsp.GetPreset(c.currentAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Store, DeletePreset,
    testing::Values(
        DeleteCase{"CurrentPresetMakesIndexZeroCurrent", {}, 7, "Film", factoryWithout("Film"), 0},
        DeleteCase{"OtherPresetKeepsTheCurrentOne", {}, 7, "OP-59", factoryWithout("OP-59"), 6},
        DeleteCase{"FirstPresetWhileCurrentMakesTheNextOneCurrent", {}, 0, "Default", factoryWithout("Default"), 0},
        DeleteCase{"MissingNameChangesNothing", {"Mine"}, 10, "Nobody", factoryWithout("", {"Mine"}), 10},
        DeleteCase{"DuplicateNameLosesOnlyItsFirst", {"Mine", "Other", "Mine"}, 3, "Mine",
                   factoryWithout("", {"Other", "Mine"}), 3},
        // The current preset is the second "Mine"; the first one goes, and since the name is the
        // current preset's name, index 0 becomes current.
        DeleteCase{"NameOfTheCurrentPresetMakesIndexZeroCurrent", {"Mine", "Mine"}, 11, "Mine",
                   factoryWithout("", {"Mine"}), 0}),
    testing::PrintToStringParamName());

TEST_F(PresetStore, DuplicateDeleteKeepsTheSecondNamesake)
{
    dsp.AddPreset(userPreset("Mine", {-31, 12, -18, -6, -2, 0, 1, 1}));
    dsp.AddPreset(userPreset("Mine", {-30, 12, -18, -6, -2, 0, 1, 1}));
    dsp.DeletePreset("Mine");
    ASSERT_NE(dsp.FindPreset("Mine"), nullptr);
    // The two namesakes differ only in target, -31 then -30, so -30 proves the first one was
    // removed.
    EXPECT_EQ(dsp.FindPreset("Mine")->values[ParamTarget], -30.0f);
}

TEST_F(PresetStore, DeletingEveryPresetLeavesNoCurrentPreset)
{
    for (const std::string& name : kFactoryNames)
    {
        dsp.DeletePreset(name);
    }
    EXPECT_EQ(dsp.GetPresetCount(), 0);
    EXPECT_EQ(dsp.GetCurrentPreset(), nullptr);
    // Loading from an empty store leaves no current preset.
    dsp.LoadPresetByIndex(0);
    EXPECT_EQ(dsp.GetCurrentPreset(), nullptr);
}

TEST_F(PresetStore, CursorsWalkBothMapsInOrder)
{
    // Both cursors are rewound first so each walk starts at the first descriptor and the first
    // preset; each Next call returns null once its map is exhausted.
    dsp.ResetCursors();
    std::vector<std::string> parameterNames;
    while (ParamDescriptor* descriptor = dsp.NextParameter())
    {
        parameterNames.push_back(descriptor->name);
    }
    EXPECT_EQ(parameterNames, (std::vector<std::string>{"Target", "Max Boost", "Max Reduction", "SMax",
                                                        "TP Limiter Threshold", "TP Limiter Profile",
                                                        "Loudness Unit", "Surr. Ch. Order"}));
    std::vector<std::string> names;
    while (CSRVAudioPreset* preset = dsp.NextPreset())
    {
        names.push_back(preset->name);
    }
    EXPECT_EQ(names, kFactoryNames);

    // A delete re-indexes the store; the preset walk then starts from the first entry again.
    dsp.NextPreset();
    dsp.DeletePreset("iTunes");
    // Without the restart after the delete, a cursor already past the end would have nothing left
    // to return here.
    ASSERT_NE(dsp.NextPreset(), nullptr);
}
} // namespace
