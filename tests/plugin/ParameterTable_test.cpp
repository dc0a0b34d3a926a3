/*
 * Checks the parameter table that buildParameterTable fills when given flag 0. Each of the eight
 * product parameters is looked up by kValueIndexBase plus its enum value and compared with a row
 * of expected labels, range, step, curve and defaults. Each plain step of its range is then sent
 * to normalised and back. Separate tests pin the id order and display names, the exact list
 * positions of the channel order, and the empty maps any other flag leaves. The ten factory
 * presets the same build creates are checked against rows of eight plain values and the loudness
 * unit text each one shows. A last test shows that buildFactoryPresets replaces whatever its map
 * held.
 */
#include "FactoryPresets.h"
#include "ParameterTable.h"
#include "ProductParameters.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// One expected parameter. The name only labels the test, and nameText is the UI text index whose
// text must equal the descriptor's name. normalisedDefault is compared within 1e-4, while every
// other number is compared exactly.
struct ParameterRow
{
    const char* name;
    ProductParameter parameter;
    int nameText; // index into the UI text table
    std::vector<std::string> labels;
    double minimum;
    double maximum;
    double step;
    ParamCurve curve;
    double plainDefault;
    double normalisedDefault;
};

// PrintToStringParamName prints a row through this operator, so each generated test is named after
// the row's name field.
std::ostream& operator<<(std::ostream& out, const ParameterRow& row)
{
    return out << row.name;
}

class ProductParameterTable : public testing::TestWithParam<ParameterRow>
{
protected:
    // Each test gets a freshly built table, and flag 0 is the only flag these tests show filling
    // it.
    ProductParameterTable() { buildParameterTable(table, 0); }
    ParameterTable table;
};

TEST_P(ProductParameterTable, DescribesTheParameter)
{
    const ParameterRow& row = GetParam();
    // Descriptors are keyed by kValueIndexBase plus the enum value, not by the enum value alone.
    const auto found = table.parameters.find(kValueIndexBase + row.parameter);
    ASSERT_NE(found, table.parameters.end());
    const ParamDescriptor& d = found->second;

    // This is asserted first so that the comparison below never works with a null text.
    ASSERT_NE(table.uiTexts.getText(row.nameText), nullptr);
    EXPECT_EQ(d.name, table.uiTexts.getText(row.nameText));
    EXPECT_EQ(d.labels, row.labels);
    EXPECT_EQ(d.minimum, row.minimum);
    EXPECT_EQ(d.maximum, row.maximum);
    EXPECT_EQ(d.step, row.step);
    EXPECT_EQ(d.curve, row.curve);
    EXPECT_EQ(d.plainDefault, row.plainDefault);
    // The current value starts at the default, in plain form here and in normalised form below.
    EXPECT_EQ(d.plainValue, row.plainDefault);
    // Some defaults have no short exact decimal, so this uses a tolerance. For example, the
    // true-peak threshold of -2 in -12..0 is 10/12, and 0.8333 lies within 1e-4 of it.
    EXPECT_NEAR(d.normalisedDefault, row.normalisedDefault, 1e-4);
    EXPECT_EQ(d.normalisedValue, d.normalisedDefault);
    EXPECT_EQ(d.owner, nullptr);
    // Every parameter carries the same three attribute numbers.
    EXPECT_EQ(d.attributes, (std::array<std::int32_t, 3>{0, 0, 1}));
}

TEST_P(ProductParameterTable, PlainValuesSurviveTheWayToNormalisedAndBack)
{
    const ParameterRow& row = GetParam();
    const ParamDescriptor& d = table.parameters.at(kValueIndexBase + row.parameter);
    // Every step of the range, both ends included.
    for (double plain = row.minimum; plain <= row.maximum + 1e-9; plain += row.step)
    {
        // For Target, -32..-12 in steps of 0.5 gives 41 values, and each must map into [0, 1] and
        // back within 1e-9. The 1e-9 slack in the loop bound lets the maximum itself be reached,
        // even when repeated addition of 0.1 lands just above it.
        const double n = d.PlainToNormalised(plain);
        EXPECT_GE(n, 0.0) << plain;
        EXPECT_LE(n, 1.0) << plain;
        EXPECT_NEAR(d.NormalisedToPlain(n), plain, 1e-9) << plain;
    }
}

// Worked default for a linear parameter: Target -24 in -32..-12 gives (-24 + 32) / 20 = 0.4. The
// list rows show positions spread evenly, so channel order 1 of 0..2 gives 0.5.
INSTANTIATE_TEST_SUITE_P(
    Product, ProductParameterTable,
    testing::Values(
        ParameterRow{"Target", ParamTarget, 0, {"LUFS"}, -32, -12, 0.5, CurveLinear, -24, 0.4},
        ParameterRow{"MaxBoost", ParamMaxBoost, 2, {"dB"}, 0, 24, 0.1, CurveLinear, 12, 0.5},
        ParameterRow{"MaxReduction", ParamMaxReduction, 3, {"dB"}, -24, 0, 0.1, CurveLinear, -18, 0.25},
        ParameterRow{"SMax", ParamSMax, 1, {"LUFS"}, -36, -6, 0.5, CurveLinear, -6, 1.0},
        ParameterRow{"TruePeakThreshold", ParamTruePeakThreshold, 4, {"dBTP"}, -12, 0, 0.5, CurveLinear, -2, 0.8333},
        ParameterRow{"TruePeakProfile", ParamTruePeakProfile, 5, {"Linear PCM", "AC3 Protect"}, 0, 1, 1, CurveList, 0,
                     0.0},
        ParameterRow{"LoudnessUnit", ParamLoudnessUnit, 6, {"LUFS", "LKFS"}, 0, 1, 1, CurveList, 1, 1.0},
        ParameterRow{"SurroundChannelOrder", ParamSurroundChannelOrder, 7,
                     {"L C R - Ls Rs - LFE (Film)", "L R - C - LFE - Ls Rs (SMPTE/ITU)", "L R - Ls Rs - C LFE (DTS)"},
                     0, 2, 1, CurveList, 1, 0.5}),
    testing::PrintToStringParamName());

// The test expects iteration over table.parameters to give ids b to b + 7 in ascending order. The
// display names differ from the enum names, as in "Surr. Ch. Order".
TEST(ParameterTable, NamesTheEightParametersInIdOrder)
{
    ParameterTable table;
    buildParameterTable(table, 0);
    std::vector<int> ids;
    std::vector<std::string> names;
    for (const auto& [id, descriptor] : table.parameters)
    {
        ids.push_back(id);
        names.push_back(descriptor.name);
    }
    const int b = kValueIndexBase;
    EXPECT_EQ(ids, (std::vector<int>{b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7}));
    EXPECT_EQ(names, (std::vector<std::string>{"Target", "Max Boost", "Max Reduction", "SMax", "TP Limiter Threshold",
                                               "TP Limiter Profile", "Loudness Unit", "Surr. Ch. Order"}));
}

// Exact equality is used here, not a tolerance, because the three list positions must land on 0,
// 0.5 and 1 exactly.
TEST(ParameterTable, ChannelOrderPositionsSitAtZeroHalfAndOne)
{
    ParameterTable table;
    buildParameterTable(table, 0);
    const ParamDescriptor& order = table.parameters.at(parameterId(ParamSurroundChannelOrder));
    EXPECT_EQ(order.PlainToNormalised(0.0), 0.0);
    EXPECT_EQ(order.PlainToNormalised(1.0), 0.5);
    EXPECT_EQ(order.PlainToNormalised(2.0), 1.0);
}

// A rebuild with flag 1 or -1 must empty both maps that the earlier flag-0 build filled, not
// merely leave them as they were.
TEST(ParameterTable, AnyOtherFlagLeavesBothMapsEmpty)
{
    ParameterTable table;
    buildParameterTable(table, 0);
    buildParameterTable(table, 1);
    EXPECT_TRUE(table.parameters.empty());
    EXPECT_TRUE(table.factoryPresets.empty());
    buildParameterTable(table, -1);
    EXPECT_TRUE(table.parameters.empty());
    EXPECT_TRUE(table.factoryPresets.empty());
}

// One expected factory preset. index is its key in factoryPresets, values are the eight plain
// values in enum order, and loudnessUnit is the text the loudness-unit descriptor shows for the
// preset's value.
struct PresetRow
{
    int index;
    const char* name;
    std::array<float, 8> values;
    const char* loudnessUnit;
};

std::ostream& operator<<(std::ostream& out, const PresetRow& row)
{
    return out << row.index;
}

class FactoryPresetTable : public testing::TestWithParam<PresetRow>
{
protected:
    FactoryPresetTable() { buildParameterTable(table, 0); }
    ParameterTable table;
};

TEST_P(FactoryPresetTable, HoldsTheRow)
{
    const PresetRow& row = GetParam();
    // All ten presets exist whichever row runs.
    ASSERT_EQ(table.factoryPresets.size(), 10u);
    const auto found = table.factoryPresets.find(row.index);
    ASSERT_NE(found, table.factoryPresets.end());
    const CSRVAudioPreset& preset = *found->second;
    EXPECT_EQ(preset.name, row.name);
    EXPECT_EQ(preset.values, std::vector<float>(row.values.begin(), row.values.end()));
    // Only the low byte of isFactory must be 1; higher bits are not checked.
    EXPECT_EQ(preset.isFactory & 0xFF, 1);
}

TEST_P(FactoryPresetTable, ShowsLufsOnlyForTheEbuPresets)
{
    const PresetRow& row = GetParam();
    const ParamDescriptor& unit = table.parameters.at(parameterId(ParamLoudnessUnit));
    // Preset values are indexed by the enum value, not by the parameter id. Per the rows, position
    // 0 shows LUFS (presets 3 and 4) and position 1 shows LKFS.
    const float position = table.factoryPresets.at(row.index)->values[ParamLoudnessUnit];
    EXPECT_EQ(unit.GetValueText(false, false, position), row.loudnessUnit);
}

INSTANTIATE_TEST_SUITE_P(
    Product, FactoryPresetTable,
    testing::Values(PresetRow{0, "Default", {-24, 12, -18, -6, -2, 0, 1, 1}, "LKFS"},
                    PresetRow{1, "ATSC A/85", {-24, 12, -18, -6, -2, 0, 1, 1}, "LKFS"},
                    PresetRow{2, "ARIB TR-B32", {-24, 12, -18, -6, -2, 0, 1, 1}, "LKFS"},
                    PresetRow{3, "EBU R128 Normal", {-23, 12, -18, -6, -1, 0, 0, 1}, "LUFS"},
                    PresetRow{4, "EBU R128 Short Form Cnt", {-23, 12, -18, -18, -1, 0, 0, 1}, "LUFS"},
                    PresetRow{5, "OP-59", {-24, 12, -18, -6, -2, 0, 1, 1}, "LKFS"},
                    PresetRow{6, "CD Master", {-15, 12, -18, -6, 0, 0, 1, 1}, "LKFS"},
                    PresetRow{7, "Film", {-24, 12, -18, -6, 0, 0, 1, 1}, "LKFS"},
                    PresetRow{8, "Mobile", {-16, 12, -18, -6, 0, 0, 1, 1}, "LKFS"},
                    PresetRow{9, "iTunes", {-16, 12, -18, -6, -1, 0, 1, 1}, "LKFS"}),
    testing::PrintToStringParamName());

// The stale entry under key 42 must be gone afterwards, so the build replaces the map's contents
// rather than merging into them.
TEST(FactoryPresets, ReplaceWhatTheMapHeld)
{
    FactoryPresetMap presets;
    presets[42] = std::make_shared<CSRVAudioPreset>("Stale", std::vector<float>{}, 0);
    buildFactoryPresets(presets);
    EXPECT_EQ(presets.size(), 10u);
    EXPECT_EQ(presets.count(42), 0u);
}
} // namespace
