/*
 * Checks the radar's state without drawing it: the readout texts each side derives from a summary
 * array, the side's valid and active flags, the channel-layout text, the 360-slot fade that
 * follows each side's write position, and plain settings. Each test builds a radar through
 * makeRadar and reads it only through getters. Summaries are filled with distinct values so that a
 * readout taken from the wrong word shows up; the cases show word 0 as integrated, word 1 as
 * range, word 15 as maximum short-term, and the maximum true peak as the largest of words 2 to 7.
 * The sides are treated as 0 and 1, both as array indices and through 1 − side.
 */
#include "BKVuRadar.h"

#include "RadarTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using radartest::makeRadar;

namespace {

using Summary = std::array<float, BKVuRadar::kSummaryValueCount>;

// A summary with distinct values everywhere, so that a readout taken from the wrong word shows.
Summary distinctSummary()
{
    // Every other word gets 100 + its index, so a misread readout shows a value of 100 or more.
    Summary summary{};
    for (std::size_t i = 0; i < summary.size(); ++i) {
        summary[i] = 100.0f + static_cast<float>(i);
    }
    // -23.04 prints as "-23.0" and -18.96 rounds to "-19.0".
    summary[0] = -23.04f; // integrated
    summary[1] = 7.5f;    // loudness range
    summary[15] = -18.96f; // maximum short-term
    // Words 2 to 7 get -5 to -10, so the largest true peak is -5, in word 2.
    for (std::size_t channel = 2; channel <= 7; ++channel) {
        summary[channel] = -3.0f - static_cast<float>(channel);
    }
    return summary;
}

struct Texts {
    std::string integrated, range, shortTermMax, truePeakMax;
};

Texts textsOf(const BKVuRadar& radar, int side)
{
    // The four readouts of a side, in a fixed order.
    return {radar.getValueText(side, BKVuRadar::kIntReadout), radar.getValueText(side, BKVuRadar::kLraReadout),
            radar.getValueText(side, BKVuRadar::kSMaxReadout), radar.getValueText(side, BKVuRadar::kTpMaxReadout)};
}

void expectTexts(const BKVuRadar& radar, int side, const Texts& expected)
{
    const Texts actual = textsOf(radar, side);
    // The side goes into each message because both sides run through the same checks.
    EXPECT_EQ(actual.integrated, expected.integrated) << "side " << side;
    EXPECT_EQ(actual.range, expected.range) << "side " << side;
    EXPECT_EQ(actual.shortTermMax, expected.shortTermMax) << "side " << side;
    EXPECT_EQ(actual.truePeakMax, expected.truePeakMax) << "side " << side;
}

// What a side shows before any summary reaches it.
const Texts kZeroTexts{"0.0", "0.0", "0.0", "0.0"};

TEST(BKVuRadarState, StartsHiddenWithPlaceholderTextsAndNoValidSide)
{
    // The count is shared by all radars, so the test compares it with its own starting value: one
    // more while the scoped radar lives, and the same again once it is destroyed.
    const int before = BKVuRadar::getLiveRadarCount();
    {
        auto radar = makeRadar();
        EXPECT_EQ(BKVuRadar::getLiveRadarCount(), before + 1);
        EXPECT_FALSE(radar->isVisible());
        EXPECT_FALSE(radar->getView()->isVisible());
        for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
            expectTexts(*radar, side, kZeroTexts);
            EXPECT_FALSE(radar->isValid(side));
            EXPECT_FALSE(radar->isActive(side));
            EXPECT_EQ(radar->getWritePosition(side), 0);
            // A new radar's fade is dark in all slots.
            for (const float fade : radar->getFade(side)) {
                ASSERT_EQ(fade, 0.0f);
            }
        }
        EXPECT_EQ(radar->getTimeText(), "00:00:00");
        EXPECT_EQ(radar->getUnitText(), " ");
        EXPECT_EQ(radar->getFullCircleText(), " ");
        EXPECT_EQ(radar->getChannelText(), " ");
        EXPECT_EQ(radar->getTarget(), -6.0f);
        EXPECT_EQ(radar->getDbPerRing(), 6.0f);
        EXPECT_EQ(radar->getReferenceLevel(), -9.0f);
        EXPECT_EQ(radar->getScaleMode(), 0);
        const mivokit::CRect place = radar->getView()->getViewSize();
        EXPECT_EQ(place, mivokit::CRect(5, 30, 450, 181));
    }
    EXPECT_EQ(BKVuRadar::getLiveRadarCount(), before);
}

struct SummaryCase {
    std::string name;
    std::function<void(Summary&)> change;
    Texts expected;
};

class SetSummary : public testing::TestWithParam<SummaryCase> {};

TEST_P(SetSummary, WritesTheFourReadoutsAndMarksTheSideValid)
{
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        auto radar = makeRadar();
        Summary summary = distinctSummary();
        GetParam().change(summary);
        // Each side gets a fresh radar, so the other side must stay untouched and invalid.
        radar->setSummary(side, summary);
        expectTexts(*radar, side, GetParam().expected);
        EXPECT_TRUE(radar->isValid(side));
        expectTexts(*radar, 1 - side, kZeroTexts);
        EXPECT_FALSE(radar->isValid(1 - side));
    }
}

// All true peaks below -1000 show "-1000.0", while -999.5 above the others at -5000 shows itself.
// The huge values expect every digit of the float as printed with one decimal, e.g. 1.0e13f is
// held as 9999999827968.
INSTANTIATE_TEST_SUITE_P(
    BKVuRadar, SetSummary,
    testing::Values(
        // Int is word 0, LRA word 1, SMax word 15; TPMax the largest of words 2 to 7 (-5 here).
        SummaryCase{"WordsOfTheSummary", [](Summary&) {}, {"-23.0", "7.5", "-19.0", "-5.0"}},
        SummaryCase{"LargestTruePeakInALaterChannel", [](Summary& s) { s[7] = 0.3f; }, {"-23.0", "7.5", "-19.0", "0.3"}},
        SummaryCase{"TruePeaksAllBelowMinus1000",
                    [](Summary& s) {
                        for (std::size_t channel = 2; channel <= 7; ++channel) {
                            s[channel] = -1000.5f - static_cast<float>(channel);
                        }
                    },
                    {"-23.0", "7.5", "-19.0", "-1000.0"}},
        // Only the first channel is raised to -1000; a later one above that still wins.
        SummaryCase{"OneTruePeakJustAboveTheFloor",
                    [](Summary& s) {
                        for (std::size_t channel = 2; channel <= 7; ++channel) {
                            s[channel] = -5000.0f;
                        }
                        s[6] = -999.5f;
                    },
                    {"-23.0", "7.5", "-19.0", "-999.5"}},
        // A value from a faulty pass: far more digits than a readout was ever meant to hold.
        SummaryCase{"HugeValues",
                    [](Summary& s) {
                        s[0] = 1.0e13f;
                        s[1] = -3.0e38f;
                    },
                    {"9999999827968.0", "-300000000549775575777803994281145270272.0", "-19.0", "-5.0"}}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return info.param.name; });

TEST(BKVuRadarState, ReadoutsMatchPrintfForEveryMagnitude)
{
    auto radar = makeRadar();
    for (const float value : {0.0f, -0.04f, 0.05f, -23.45f, 99.96f, 123456.7f, 3.0e20f, -3.4028235e38f}) {
        Summary summary{};
        summary[0] = value;
        radar->setSummary(BKVuRadar::kSourceSide, summary);
        // The first snprintf call only measures, so the buffer fits even the 39-digit value of
        // -3.4028235e38. The float is widened to double, as printf does, and "-0.04" gives "-0.0".
        const int length = std::snprintf(nullptr, 0, "%2.1f", static_cast<double>(value));
        std::vector<char> expected(static_cast<std::size_t>(length) + 1);
        std::snprintf(expected.data(), expected.size(), "%2.1f", static_cast<double>(value));
        EXPECT_EQ(radar->getValueText(BKVuRadar::kSourceSide, BKVuRadar::kIntReadout), expected.data());
    }
}

// Side flags and results: what each call leaves in both sides' readouts.
struct SideCase {
    std::string name;
    std::function<void(BKVuRadar&)> act;
    Texts sourceTexts;
    bool sourceValid;
    Texts processedTexts;
    bool processedValid;
};

class SideFlags : public testing::TestWithParam<SideCase> {};

TEST_P(SideFlags, LeaveTheReadoutsAsExpected)
{
    // Both sides are made active and given results before the action under test.
    auto radar = makeRadar();
    radar->setSourceActive(true);
    radar->setProcessedActive(true);
    radar->setSummary(BKVuRadar::kSourceSide, distinctSummary());
    Summary processed = distinctSummary();
    // -21.96 prints as "-22.0", which tells the processed side's readouts from the source side's.
    processed[0] = -21.96f;
    radar->setSummary(BKVuRadar::kProcessedSide, processed);

    GetParam().act(*radar);
    expectTexts(*radar, BKVuRadar::kSourceSide, GetParam().sourceTexts);
    EXPECT_EQ(radar->isValid(BKVuRadar::kSourceSide), GetParam().sourceValid);
    expectTexts(*radar, BKVuRadar::kProcessedSide, GetParam().processedTexts);
    EXPECT_EQ(radar->isValid(BKVuRadar::kProcessedSide), GetParam().processedValid);
}

const Texts kSourceTexts{"-23.0", "7.5", "-19.0", "-5.0"};
const Texts kProcessedTexts{"-22.0", "7.5", "-19.0", "-5.0"};

INSTANTIATE_TEST_SUITE_P(
    BKVuRadar, SideFlags,
    testing::Values(
        SideCase{"BothActive", [](BKVuRadar&) {}, kSourceTexts, true, kProcessedTexts, true},
        SideCase{"SourceInactiveClearsBothSides", [](BKVuRadar& r) { r.setSourceActive(false); }, kZeroTexts, false,
                 kZeroTexts, false},
        SideCase{"ProcessedInactiveClearsOnlyItsSide", [](BKVuRadar& r) { r.setProcessedActive(false); },
                 kSourceTexts, true, kZeroTexts, false},
        SideCase{"SourceActiveAgainKeepsTheResults", [](BKVuRadar& r) { r.setSourceActive(true); }, kSourceTexts,
                 true, kProcessedTexts, true},
        SideCase{"ClearResultKeepsTheTexts", [](BKVuRadar& r) { r.clearResult(BKVuRadar::kSourceSide); },
                 kSourceTexts, false, kProcessedTexts, true},
        SideCase{"ClearResultOfAnUnknownSideChangesNothing",
                 [](BKVuRadar& r) {
                     r.clearResult(2);
                     r.clearResult(-1);
                     r.setSummary(2, Summary{});
                 },
                 kSourceTexts, true, kProcessedTexts, true}),
    [](const testing::TestParamInfo<SideCase>& info) { return info.param.name; });

TEST(BKVuRadarState, SourceInactiveKeepsTheProcessedFlag)
{
    auto radar = makeRadar();
    radar->setSourceActive(true);
    radar->setProcessedActive(true);
    // Turning the source off leaves the processed side's active flag set.
    radar->setSourceActive(false);
    EXPECT_FALSE(radar->isActive(BKVuRadar::kSourceSide));
    EXPECT_TRUE(radar->isActive(BKVuRadar::kProcessedSide));
}

struct ChannelCase {
    std::string name;
    int channels;
    std::string text;
};

class ChannelText : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelText, NamesTheLayout)
{
    auto radar = makeRadar();
    // Starting from 6 shows that the texts mapped to " " replace "5.1" rather than keep it.
    radar->setChannelCount(6);
    radar->setChannelCount(GetParam().channels);
    EXPECT_EQ(radar->getChannelText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(BKVuRadar, ChannelText,
                         testing::Values(ChannelCase{"One", 1, "Mono"}, ChannelCase{"Two", 2, "Stereo"},
                                         ChannelCase{"Six", 6, "5.1"}, ChannelCase{"Three", 3, " "},
                                         ChannelCase{"None", 0, " "}, ChannelCase{"Negative", -2, " "},
                                         ChannelCase{"Eight", 8, " "}),
                         [](const testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

// The age brightness of slot (p + k) mod 360, straight from its definition.
double expectedFade(int k)
{
    // For the slot k steps after the position: k = 0 gives 1 − 360³/359³ ≈ −0.0084, k = 180 gives
    // about 0.874, and k = 359 gives 1 − 1/359³, almost 1.
    return 1.0 - std::pow(360.0 - k, 3) / std::pow(359.0, 3);
}

void expectFadeAround(const BKVuRadar& radar, int side, int position)
{
    const auto& fade = radar.getFade(side);
    // Samples both ends and the quarters; the modulo wraps around 360.
    for (const int k : {0, 1, 90, 180, 270, 358, 359}) {
        EXPECT_NEAR(fade[static_cast<std::size_t>((position + k) % 360)], expectedFade(k), 1e-6)
            << "side " << side << ", position " << position << ", k " << k;
    }
    // The slot just behind the position is nearly full brightness, the slot at it nearly dark.
    EXPECT_GT(fade[static_cast<std::size_t>((position + 359) % 360)], 0.9999f);
    // The slot at the position is held to within 0.01 of zero, because its exact value lies just
    // below zero.
    EXPECT_NEAR(fade[static_cast<std::size_t>(position)], 0.0f, 0.01f);
}

struct FadeCase {
    std::string name;
    std::vector<std::array<int, 2>> positions; // handed over in turn: source, processed
    std::array<int, 2> expected;               // the positions the fade follows at the end
};

class Fade : public testing::TestWithParam<FadeCase> {};

TEST_P(Fade, FollowsTheWritePositions)
{
    auto radar = makeRadar();
    for (const auto& pair : GetParam().positions) {
        // Only the positions matter here; each pair is handed over in turn, and the last one sets
        // the expected state.
        radar->setHistories({nullptr, pair[0]}, {nullptr, pair[1]}, 0.0f, radartest::kStartTicks);
    }
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        EXPECT_EQ(radar->getWritePosition(side), GetParam().expected[static_cast<std::size_t>(side)]);
        expectFadeAround(*radar, side, GetParam().expected[static_cast<std::size_t>(side)]);
    }
}

// -1 is taken as 359 and 725 as 725 mod 360 = 5.
INSTANTIATE_TEST_SUITE_P(
    BKVuRadar, Fade,
    testing::Values(FadeCase{"AtTheStart", {{0, 0}}, {0, 0}}, FadeCase{"SidesApart", {{90, 270}}, {90, 270}},
                    FadeCase{"AcrossTwelveOClock", {{358, 358}, {359, 359}, {0, 0}}, {0, 0}},
                    FadeCase{"JustBeforeTwelveOClock", {{0, 0}, {359, 359}}, {359, 359}},
                    // Positions outside a circle are taken around it rather than read past the table.
                    FadeCase{"PositionsOutsideTheCircle", {{-1, 725}}, {359, 5}}),
    [](const testing::TestParamInfo<FadeCase>& info) { return info.param.name; });

TEST(BKVuRadarState, ClearAllDarkensTheFadeAndResetsThePositions)
{
    auto radar = makeRadar();
    // Positions away from 0 before the clear show that clearAll resets them.
    radar->setHistories({nullptr, 100}, {nullptr, 200}, 0.0f, radartest::kStartTicks);
    radar->clearAll();
    for (const int side : {BKVuRadar::kSourceSide, BKVuRadar::kProcessedSide}) {
        EXPECT_EQ(radar->getWritePosition(side), 0);
        for (const float fade : radar->getFade(side)) {
            ASSERT_EQ(fade, 0.0f);
        }
    }
}

TEST(BKVuRadarState, KeepsWhatItIsGiven)
{
    auto radar = makeRadar();
    // Each setter keeps its value as given, without a check against the others.
    radar->setTarget(-23.0f);
    radar->setDbPerRing(3.0f);
    radar->setReferenceLevel(-20.0f);
    radar->setScaleMode(2);
    radar->setSourcePosition(123);
    radar->setUnitText("LUFS");
    radar->setTimeText("01:02:03");
    radar->setFullCircleText("Full Circle: 4 min");
    EXPECT_EQ(radar->getTarget(), -23.0f);
    EXPECT_EQ(radar->getDbPerRing(), 3.0f);
    EXPECT_EQ(radar->getReferenceLevel(), -20.0f);
    EXPECT_EQ(radar->getScaleMode(), 2);
    EXPECT_EQ(radar->getSourcePosition(), 123);
    EXPECT_EQ(radar->getUnitText(), "LUFS");
    EXPECT_EQ(radar->getTimeText(), "01:02:03");
    EXPECT_EQ(radar->getFullCircleText(), "Full Circle: 4 min");

    // Visibility is carried over to the view in both directions.
    radar->setVisible(true);
    EXPECT_TRUE(radar->isVisible());
    EXPECT_TRUE(radar->getView()->isVisible());
    radar->setVisible(false);
    EXPECT_FALSE(radar->isVisible());
    EXPECT_FALSE(radar->getView()->isVisible());
}

} // namespace
