// What each value of the plug-in drives in the open product editor: the radar's texts and flags,
// the labels, the lamps, the overlay at an unsupported rate and the locked settings, seen on the
// radar and in the editor's pixels. The same cases run in the AAX build, whose indices are one
// higher.

#include "ProductEditorTestSupport.h"

#include "BKOptionMenu.h"
#include "BKTextLabel.h"
#include "CHorizontalSliderWithText.h"
#include "EditorCommandTags.h"
#include "NamedCase.h"

#include "CMovieBitmap.h"
#include "COptionMenu.h"
#include "CTextLabel.h"
#include "CViewContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using editortest::ProductEditorFixture;
using pixelprobe::PixelRect;
using pixelprobe::Rgba;

namespace {

// A quiet NaN sent as a value; the cases expect the fallbacks -32.0 for the target, "00:00:00" for
// the length, the one-minute circle and an empty preset label.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Drawn over each settings area while a pass runs; the lock test expects every probed pixel to be
// this grey composited over its unlocked colour, within 2 per channel.
constexpr mivokit::CColor kDisabledGrey(120, 120, 120, 198);

// One value reaching the editor: a parameter or a status position and the value the plug-in has.
struct Step {
    // Counted from kValueIndexBase: the test adds the base, so the same table holds in the build
    // whose indices are one higher.
    int position;
    // As the plug-in sends it: a normalised value for a parameter, and for a status position the
    // count, seconds or fraction the case gives.
    float value;
};

// A pass summary whose integrated loudness reads "-23.0" on the radar.
std::array<float, BKVuRadar::kSummaryValueCount> summary()
{
    std::array<float, BKVuRadar::kSummaryValueCount> values{};
    // The other summary values are -10.0, so "-23.0" on the integrated readout can come only from
    // the first.
    values.fill(-10.0f);
    values[0] = -23.0f;
    return values;
}

// The values reach the open editor, whose radar has results on both sides.
struct ValueCase : mivotest::NamedCase {
    // Applied in order, which matters where a later step overrides an earlier one, as in the
    // preset cases.
    std::vector<Step> steps;
    // Run once all steps have reached the editor; it gets the fixture to reach the radar and the
    // control set.
    std::function<void(ProductEditorFixture&)> expect;
};

// Each ValueCase becomes one test instance; the table is kValues below.
class ProductEditorValue : public ProductEditorFixture, public testing::WithParamInterface<ValueCase> {};

TEST_P(ProductEditorValue, IsShownAsTheEditorShowsIt)
{
    // The editor is opened before the radar is made, as the open editor makes its radar.
    open();
    giveRadar();
    // Both sides start active with a summary, so an activeSide case can see the other side stay
    // active and a passStatus case can see one side cleared.
    radar->setSourceActive(true);
    radar->setProcessedActive(true);
    radar->setSummary(BKVuRadar::kSourceSide, summary());
    radar->setSummary(BKVuRadar::kProcessedSide, summary());
    for (const Step& step : GetParam().steps) {
        // Sent straight to setParameter at the base plus the position, not through show(), so one
        // Step can name a parameter or a status position alike.
        editor->setParameter(kValueIndexBase + step.position, step.value);
    }
    GetParam().expect(*this);
}

ValueCase radarText(std::string name, std::vector<Step> steps, std::string (*read)(const BKVuRadar&),
                    std::string expected)
{
    // read and expected are captured by value, so the case keeps them after this function returns.
    return {{std::move(name)}, std::move(steps), [read, expected](ProductEditorFixture& f) {
                EXPECT_EQ(read(*f.radar), expected);
            }};
}

// The cases show the seconds truncated: 3725.6 reads 01:02:05 (3600 + 120 + 5), and anything past
// 2147483647 seconds, infinity included, reads 596523:14:07, which is that number; zero, negative
// and NaN read zero.
std::string timeText(const BKVuRadar& radar)
{
    return radar.getTimeText();
}
// Per the cases, class 1 is 4 min, 4 is 1 hour and 8 is 24 hours; 9, 0, -1 and NaN all fall back
// to 1 min.
std::string fullCircle(const BKVuRadar& radar)
{
    return radar.getFullCircleText();
}
// 0.5 and above reads LKFS, 0.49 reads LUFS.
std::string unitText(const BKVuRadar& radar)
{
    return radar.getUnitText();
}
// A channel count of 6 reads "5.1", of 1 "Mono".
std::string channelText(const BKVuRadar& radar)
{
    return radar.getChannelText();
}

// The preset cases first clear StatusPresetModified where they want a name, since a modified
// preset reads "-". 8.6 rounds to 9 ("iTunes"); 10, -1, NaN and 259 read "", so 259 does not wrap
// to 3 (259 - 256) and show "EBU R128 Nrml".
ValueCase presetLabel(std::string name, std::vector<Step> steps, std::string expected)
{
    return {{std::move(name)}, std::move(steps), [expected](ProductEditorFixture& f) {
                EXPECT_EQ(f.set().getPresetLabel()->getText(), expected);
            }};
}

// The three cases put 0, 0.5 and 1 on the menu's three orders: Film, SMPTE/ITU and DTS.
ValueCase channelOrder(std::string name, float value, std::string expected)
{
    return {{std::move(name)}, {{ParamSurroundChannelOrder, value}}, [expected](ProductEditorFixture& f) {
                EXPECT_EQ(f.set().getChannelOrderLabel()->getText(), expected);
            }};
}

// The cases place the target on -32 to -12 in half steps: 0.0125 gives -31.75, which must round up
// to -31.5, while 0.0124 gives -31.752 and so -32.0.
ValueCase target(std::string name, float value, float expected)
{
    return {{std::move(name)}, {{ParamTarget, value}}, [expected](ProductEditorFixture& f) {
                EXPECT_EQ(f.radar->getTarget(), expected);
            }};
}

// The side's results: kept (still valid, "-23.0" shown) or cleared.
ValueCase passStatus(std::string name, Step step, bool sourceKept, bool processedKept)
{
    // [=] copies the step and both flags into the case.
    return {{std::move(name)}, {step}, [=](ProductEditorFixture& f) {
                // Per the cases, StatusAnalysis at 1 clears only the source, StatusCorrection at 1
                // only the processed side, and 1/3 clears neither.
                EXPECT_EQ(f.radar->isValid(BKVuRadar::kSourceSide), sourceKept);
                EXPECT_EQ(f.radar->isValid(BKVuRadar::kProcessedSide), processedKept);
                EXPECT_EQ(f.radar->getValueText(BKVuRadar::kSourceSide, BKVuRadar::kIntReadout), "-23.0")
                    << "clearing marks a side, its texts stay";
                // 1/3 is frame 1 of four, 1 frame 3.
                auto* lamp = f.control<mivokit::CMovieBitmap>(kValueIndexBase + step.position);
                // An ASSERT in this lambda returns from the lambda alone, skipping only the frame
                // check.
                ASSERT_NE(lamp, nullptr);
                EXPECT_EQ(lamp->getCurrentFrame(), step.value == 1.0f ? 3 : 1);
            }};
}

// One side made active or not; the other side stays as the radar had it (active).
ValueCase activeSide(std::string name, Step step, bool active)
{
    return {{std::move(name)}, {step}, [=](ProductEditorFixture& f) {
                // The side follows the position: StatusAnalysisAvailable is the source, any other
                // the processed side.
                const bool source = step.position == StatusAnalysisAvailable;
                const int side = source ? BKVuRadar::kSourceSide : BKVuRadar::kProcessedSide;
                EXPECT_EQ(f.radar->isActive(side), active);
                EXPECT_TRUE(f.radar->isActive(1 - side));
                // The control set keeps its own analysis or correction flag, which must agree with
                // the radar's.
                EXPECT_EQ(source ? f.set().isAnalysisActive() : f.set().isCorrectionActive(), active);
                EXPECT_EQ(f.set().isHistoryRefreshPending(), !active)
                    << "an ended pass leaves its last history to fetch";
            }};
}

// The AnalysisOnlyExactlyOne case shows that 0.999 does not make a side active; only 1.0 does.
const std::vector<ValueCase> kValues = {
    target("TargetAtHalf", 0.5f, -22.0f),
    target("TargetRoundsToHalfLufs", 0.0125f, -31.5f),
    target("TargetJustBelowAHalfStep", 0.0124f, -32.0f),
    target("TargetAtTop", 1.0f, -12.0f),
    target("TargetNotANumber", kNaN, -32.0f),
    radarText("UnitLkfsFromHalf", {{ParamLoudnessUnit, 0.5f}}, unitText, "LKFS"),
    radarText("UnitLufsBelowHalf", {{ParamLoudnessUnit, 0.49f}}, unitText, "LUFS"),
    channelOrder("ChannelOrderFilm", 0.0f, "Film"),
    channelOrder("ChannelOrderSmpte", 0.5f, "SMPTE/ITU"),
    channelOrder("ChannelOrderDts", 1.0f, "DTS"),
    radarText("SixChannels", {{StatusInputChannels, 6.0f}}, channelText, "5.1"),
    radarText("OneChannel", {{StatusInputChannels, 1.0f}}, channelText, "Mono"),
    activeSide("AnalysisAvailable", {StatusAnalysisAvailable, 1.0f}, true),
    activeSide("AnalysisNotAvailable", {StatusAnalysisAvailable, 0.0f}, false),
    activeSide("AnalysisOnlyExactlyOne", {StatusAnalysisAvailable, 0.999f}, false),
    activeSide("CorrectionAvailable", {StatusCorrectionAvailable, 1.0f}, true),
    activeSide("CorrectionNotAvailable", {StatusCorrectionAvailable, 0.0f}, false),
    passStatus("AnalysisDoneWithWarningKeepsTheResults", {StatusAnalysis, 1.0f / 3.0f}, true, true),
    passStatus("AnalysisNotDoneClearsTheSource", {StatusAnalysis, 1.0f}, false, true),
    passStatus("CorrectionNotDoneClearsTheProcessed", {StatusCorrection, 1.0f}, true, false),
    radarText("ProgrammeLength", {{StatusProgrammeSeconds, 3725.6f}}, timeText, "01:02:05"),
    radarText("ProgrammeLengthZero", {{StatusProgrammeSeconds, 0.0f}}, timeText, "00:00:00"),
    radarText("ProgrammeLengthNotANumber", {{StatusProgrammeSeconds, kNaN}}, timeText, "00:00:00"),
    radarText("ProgrammeLengthNegative", {{StatusProgrammeSeconds, -5.0f}}, timeText, "00:00:00"),
    radarText("ProgrammeLengthBeyondInt", {{StatusProgrammeSeconds, 1e12f}}, timeText, "596523:14:07"),
    radarText("ProgrammeLengthInfinite", {{StatusProgrammeSeconds, std::numeric_limits<float>::infinity()}},
              timeText, "596523:14:07"),
    radarText("LengthClassOne", {{StatusLengthClass, 1.0f}}, fullCircle, "Full Circle: 4 min"),
    radarText("LengthClassFour", {{StatusLengthClass, 4.0f}}, fullCircle, "Full Circle: 1 hour"),
    radarText("LengthClassEight", {{StatusLengthClass, 8.0f}}, fullCircle, "Full Circle: 24 hours"),
    radarText("LengthClassNine", {{StatusLengthClass, 9.0f}}, fullCircle, "Full Circle: 1 min"),
    radarText("LengthClassZero", {{StatusLengthClass, 0.0f}}, fullCircle, "Full Circle: 1 min"),
    radarText("LengthClassNegative", {{StatusLengthClass, -1.0f}}, fullCircle, "Full Circle: 1 min"),
    radarText("LengthClassNotANumber", {{StatusLengthClass, kNaN}}, fullCircle, "Full Circle: 1 min"),
    presetLabel("PresetModified", {{StatusPresetNumber, 3.0f}, {StatusPresetModified, 1.0f}}, "-"),
    presetLabel("PresetModifiedAboveHalf", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, 3.0f},
                                            {StatusPresetModified, 0.6f}},
                "-"),
    presetLabel("EbuNormal", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, 3.0f}}, "EBU R128 Nrml"),
    presetLabel("EbuShort", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, 4.0f}}, "EBU R128 Shrt"),
    presetLabel("DefaultPreset", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, 0.0f}}, "Default"),
    presetLabel("LastPresetRounded", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, 8.6f}}, "iTunes"),
    presetLabel("NoSuchPreset", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, 10.0f}}, ""),
    presetLabel("NegativePreset", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, -1.0f}}, ""),
    presetLabel("PresetBeyondInt8", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, 259.0f}}, ""),
    presetLabel("PresetNotANumber", {{StatusPresetModified, 0.0f}, {StatusPresetNumber, kNaN}}, ""),
};

// CaseName names each instance after its case, so a failure reports which row of kValues broke.
INSTANTIATE_TEST_SUITE_P(Values, ProductEditorValue, testing::ValuesIn(kValues), mivotest::CaseName());

class ProductEditorValues : public ProductEditorFixture {
public:
    // Every pixel of the editor, row by row.
    std::vector<Rgba> pixels(const PixelRect& area)
    {
        std::vector<Rgba> all;
        // Rows top to bottom, each left to right, right and bottom exclusive, so two reads of one
        // area line up pixel for pixel.
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                all.push_back(at(x, y));
            }
        }
        return all;
    }
};

TEST_F(ProductEditorValues, TheLampShowsThePassStatusFrame)
{
    open();
    pixelprobe::PngOnFailure dump(image());
    // The lamp bitmap stacks its four 25-pixel frames vertically: frame f starts at row 25 * f, so
    // frame 2 is read from rows 50 to 74.
    const mivokit::CBitmap& lamps = bitmap(104);
    const mivokit::CBitmap& background = bitmap(500);
    // 0 finished, 1/3 with a warning, 2/3 an invalid file, 1 not finished: frames 0 to 3.
    for (const auto& [value, frame] : {std::pair{0.0f, 0}, {1.0f / 3.0f, 1}, {2.0f / 3.0f, 2}, {1.0f, 3}}) {
        // The correction lamp lies at (280, 6) in the editor; each of its 625 pixels must match
        // the frame's pixel composited over what lies beneath.
        show(StatusCorrection, value);
        int wrong = 0;
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 25; ++x) {
                const Rgba expected = editortest::compositeOver(editortest::bitmapPixel(lamps, x, 25 * frame + y),
                                                                editortest::underlay(background, 280 + x, 6 + y));
                wrong += pixelprobe::near(at(280 + x, 6 + y), expected, 2) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
}

TEST_F(ProductEditorValues, AnUnsupportedRateCoversTheEditorAndHidesTheRadarUntilTheRateIsSupported)
{
    open();
    giveRadar();
    pixelprobe::PngOnFailure dump(image());
    // Away from the radar, which is a view of its own over the editor.
    const std::vector<std::pair<int, int>> probes = {{2, 2}, {230, 15}, {50, 210}, {150, 240}, {300, 358}, {450, 372}};
    std::vector<Rgba> before;
    for (const auto& [x, y] : probes) {
        before.push_back(at(x, y));
    }

    // A value of 0 marks the rate unsupported: the overlay is created and the radar hidden.
    show(StatusRateSupported, 0.0f);
    ASSERT_NE(set().getRateOverlay(), nullptr);
    EXPECT_TRUE(set().isRateUnsupported());
    EXPECT_FALSE(radar->isVisible());
    for (std::size_t i = 0; i < probes.size(); ++i) {
        // Each probe must read the overlay's grey (alpha 220) composited over the colour it had
        // before, within 2 per channel.
        EXPECT_TRUE(pixelprobe::pixelNear(image(), probes[i].first, probes[i].second,
                                          editortest::compositeOver(mivokit::CColor(150, 150, 150, 220), before[i]),
                                          2));
    }
    // "Unsupported sample rate" in white, centred in a 16-pixel row in the middle.
    const PixelRect text = pixelprobe::colourBox(image(), {0, 170, 454, 205}, {255, 255, 255, 255}, 10);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.top, 179);
    EXPECT_LE(text.bottom, 196);
    EXPECT_NEAR(text.centreX(), 227, 3);
    // The base is in the file name, so the images of the two builds do not overwrite each other.
    savePng("ProductEditor_unsupported_rate_base" + std::to_string(kValueIndexBase));

    // The same refusal again must not add a second overlay; the count of the main view's children
    // shows it.
    show(StatusRateSupported, 0.0f);
    EXPECT_EQ(set().getMainView()->getNbViews(), 9u) << "one overlay however often the rate is refused";

    // Once the rate is supported, the overlay goes and the probes must equal their earlier colours
    // exactly.
    show(StatusRateSupported, 1.0f);
    EXPECT_EQ(set().getRateOverlay(), nullptr);
    EXPECT_FALSE(set().isRateUnsupported());
    EXPECT_TRUE(radar->isVisible());
    for (std::size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(at(probes[i].first, probes[i].second), before[i]);
    }
}

TEST_F(ProductEditorValues, ASupportedRateWithoutAnOverlayLeavesAHiddenRadarHidden)
{
    open();
    giveRadar();
    // Hidden without an overlay, so the later supported rate has no overlay to remove.
    radar->setVisible(false);
    show(StatusRateSupported, 1.0f);
    EXPECT_FALSE(radar->isVisible());
}

TEST_F(ProductEditorValues, DuringAPassTheSettingsAreGreyedAndTheMenusTakeNoClick)
{
    open();
    pixelprobe::PngOnFailure dump(image());
    // Given two entries so that the click after the pass has a popup to open.
    auto* presetMenu = control<mivokit::COptionMenu>(kPresetMenuTag);
    presetMenu->addEntry("Default");
    presetMenu->addEntry("EBU R128 Normal");

    // The greyed areas: each slider's value area, the profile menu, and the labels over the preset
    // and channel-order menus; probed at their left edges, away from the texts.
    std::vector<PixelRect> greyed;
    // Each value rect is shifted down by kPanelTop only, as these sliders lie in the settings
    // panel.
    for (const ProductParameter level :
         {ParamTarget, ParamMaxBoost, ParamMaxReduction, ParamSMax, ParamTruePeakThreshold}) {
        greyed.push_back(editortest::pixelRectOf(control<CHorizontalSliderWithText>(parameterId(level))->getValueRect(),
                                                 editortest::kPanelTop));
    }
    greyed.push_back(editorRectOf(*control<BKOptionMenu>(parameterId(ParamTruePeakProfile))));
    greyed.push_back(editorRectOf(*set().getPresetLabel()));
    greyed.push_back(editorRectOf(*set().getChannelOrderLabel()));
    // Only the leftmost 6 columns of each area are compared, away from the texts.
    const auto leftEdge = [](const PixelRect& r) { return PixelRect{r.left, r.top, r.left + 6, r.bottom}; };
    std::vector<std::vector<Rgba>> before;
    for (const PixelRect& area : greyed) {
        before.push_back(pixels(leftEdge(area)));
    }

    // A value of 0 means a pass is running and the settings are locked.
    show(StatusPassFinished, 0.0f);
    EXPECT_FALSE(set().areSettingsEnabled());
    savePng("ProductEditor_in_a_pass_base" + std::to_string(kValueIndexBase));
    for (std::size_t i = 0; i < greyed.size(); ++i) {
        const std::vector<Rgba> after = pixels(leftEdge(greyed[i]));
        int wrong = 0;
        for (std::size_t p = 0; p < after.size(); ++p) {
            wrong += pixelprobe::near(after[p], editortest::compositeOver(kDisabledGrey, before[i][p]), 2) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0) << "area " << greyed[i];
    }

    const PixelRect presetAt = editorRectOf(*presetMenu);
    const PixelRect orderAt = editorRectOf(*control<BKOptionMenu>(parameterId(ParamSurroundChannelOrder)));
    const PixelRect targetAt = editorRectOf(*control<CHorizontalSliderWithText>(parameterId(ParamTarget)));
    // Clicks on both menus' centres must open no popup, and a click 80 pixels into Target must
    // send no value.
    platform().click(mivokit::CPoint(presetAt.centreX(), presetAt.centreY()));
    EXPECT_FALSE(platform().isPopupOpen()) << "preset menu";
    platform().click(mivokit::CPoint(orderAt.centreX(), orderAt.centreY()));
    EXPECT_FALSE(platform().isPopupOpen()) << "channel-order menu";
    platform().click(mivokit::CPoint(targetAt.left + 80, targetAt.centreY()));
    EXPECT_TRUE(fake().sets.empty()) << "no value reaches the plug-in";

    // After the pass the areas must be restored exactly, with no tolerance.
    show(StatusPassFinished, 1.0f);
    EXPECT_TRUE(set().areSettingsEnabled());
    for (std::size_t i = 0; i < greyed.size(); ++i) {
        EXPECT_EQ(pixels(leftEdge(greyed[i])), before[i]) << "area " << greyed[i];
    }
    platform().click(mivokit::CPoint(presetAt.centreX(), presetAt.centreY()));
    EXPECT_TRUE(platform().isPopupOpen()) << "after the pass, the preset menu opens";
}

// A pass starts (status 20 drops to 0) while a menu's popup is open: the popup closes, and the
// release over an entry that follows reaches nothing; no preset loads, no parameter is set.
struct LockedMenuCase : mivotest::NamedCase {
    // The menu's tag, found with control(); kPresetMenuTag for the preset menu, a parameter id for
    // the others.
    std::int32_t tag;
};

// Built on ProductEditorValues for its pixels() helper.
class LockDuringAPopup : public ProductEditorValues, public testing::WithParamInterface<LockedMenuCase> {};

TEST_P(LockDuringAPopup, ClosesThePopupAndSendsNothing)
{
    open();
    pixelprobe::PngOnFailure dump(image());
    auto* menu = control<mivokit::COptionMenu>(GetParam().tag);
    ASSERT_NE(menu, nullptr);
    // Only a menu with fewer than two entries gets these two, so entry 1 exists in each case.
    if (menu->getNbEntries() < 2) {
        menu->addEntry("Default");
        menu->addEntry("EBU R128 Normal");
    }
    // Entry 0 is current, so a release on entry 1 would change the menu if it got through.
    menu->setCurrent(0);
    const PixelRect at = editorRectOf(*menu);
    // The menu's closed look, taken before the popup opens, for the comparison after the pass.
    const std::vector<Rgba> closedLook = pixels(at);
    platform().click(mivokit::CPoint(at.centreX(), at.centreY()));
    ASSERT_TRUE(platform().isPopupOpen());
    const mivokit::CPoint entry = menu->getPopupEntryRect(1).getCenter();
    platform().popupMouseDown(entry);
    // Texts are emptied after the press, so only what the lock and the releases send is counted.
    fake().texts.clear();

    show(StatusPassFinished, 0.0f);
    EXPECT_FALSE(platform().isPopupOpen());
    EXPECT_FALSE(menu->isPopupOpen());
    // The release over the entry and a release below the menu both come after the lock and must
    // reach nothing.
    platform().popupMouseUp(entry);
    platform().mouseUp(mivokit::CPoint(at.centreX(), at.bottom + 10));
    EXPECT_EQ(menu->getCurrentIndex(true), 0);
    EXPECT_TRUE(fake().sets.empty()) << "no parameter";
    EXPECT_TRUE(fake().texts.empty()) << "no preset number, no preset load";
    EXPECT_TRUE(fake().edits.empty());
    // Seen: the menu's own look again (greyed where the menu greys), not its open look.
    show(StatusPassFinished, 1.0f);
    EXPECT_EQ(pixels(at), closedLook);
}

// The three menus locked during a pass: preset, true-peak profile and channel order.
INSTANTIATE_TEST_SUITE_P(Menus, LockDuringAPopup,
                         testing::Values(LockedMenuCase{{"PresetMenu"}, kPresetMenuTag},
                                         LockedMenuCase{{"ProfileMenu"}, parameterId(ParamTruePeakProfile)},
                                         LockedMenuCase{{"ChannelOrderMenu"}, parameterId(ParamSurroundChannelOrder)}),
                         mivotest::CaseName());

// A pass starts while the user drags Target: the drag ends with the edit closed, and neither the
// moves nor the release after it send a value, nor does the slider move on screen.
TEST_F(ProductEditorValues, ALockEndsATargetDragWithoutAValue)
{
    open();
    pixelprobe::PngOnFailure dump(image());
    auto* target = control<CHorizontalSliderWithText>(parameterId(ParamTarget));
    const PixelRect at = editorRectOf(*target);
    const int y = static_cast<int>(at.centreY());
    // The press and the move each leave a value with the fake; the two must stay the only ones.
    platform().mouseDown(mivokit::CPoint(at.left + 30, y));
    platform().mouseMoved(mivokit::CPoint(at.left + 60, y), mivokit::kLButton);
    ASSERT_EQ(fake().sets.size(), 2u);
    // The slider's value at the lock; the later moves must not change it.
    const float dragged = target->getValueNormalized();

    show(StatusPassFinished, 0.0f);
    // The slider's look once locked, taken after the lock so its greying is part of it.
    const std::vector<Rgba> locked = pixels(at);
    platform().mouseMoved(mivokit::CPoint(at.left + 90, y), mivokit::kLButton);
    platform().mouseMoved(mivokit::CPoint(at.left + 10, y), mivokit::kLButton);
    platform().mouseUp(mivokit::CPoint(at.left + 10, y));
    EXPECT_EQ(fake().sets.size(), 2u) << "nothing after the lock";
    EXPECT_EQ(target->getValueNormalized(), dragged);
    EXPECT_EQ(pixels(at), locked);
    const std::string tag = std::to_string(parameterId(ParamTarget));
    // One begin and one end for Target: the edit is ended at the lock and not again at the
    // release.
    EXPECT_EQ(fake().edits, (std::vector<std::string>{"begin " + tag, "end " + tag})) << "the edit is closed once";
}

// The menus' texts stand in the part of the menu bitmap before its arrow (the last 14 of its 110
// pixels, set off by a groove), centred there: "EBU R128 Nrml" does not run into the arrow.
struct MenuTextCase : mivotest::NamedCase {
    // A getter, not a pointer, as the views exist only once a fixture has built its editor.
    std::function<mivokit::CView*(ProductEditorFixture&)> view;
    std::vector<Step> steps;
    std::string text;
};

class MenuText : public ProductEditorFixture, public testing::WithParamInterface<MenuTextCase> {};

TEST_P(MenuText, IsCentredInTheTextAreaBeforeTheArrow)
{
    open();
    const MenuTextCase& c = GetParam();
    for (const Step& step : c.steps) {
        editor->setParameter(kValueIndexBase + step.position, step.value);
    }
    pixelprobe::PngOnFailure dump(image());
    mivokit::CView* view = c.view(*this);
    ASSERT_NE(view, nullptr);
    const PixelRect area = editorRectOf(*view);
    // Each menu is 110 pixels wide; the groove offset below depends on it.
    ASSERT_EQ(area.width(), 110);
    // Every case's view must be a CParamDisplay; only a CTextLabel has its text checked, so the
    // profile menu's empty text is never compared.
    const auto* display = dynamic_cast<mivokit::CParamDisplay*>(view);
    ASSERT_NE(display, nullptr);
    if (const auto* label = dynamic_cast<mivokit::CTextLabel*>(view)) {
        ASSERT_EQ(label->getText(), c.text);
    }
    // The text's ink: where the menu differs from its bitmap over the background.
    const mivokit::CBitmap& menuBitmap = bitmap(101);
    const mivokit::CBitmap& background = bitmap(500);
    // Starts inverted, right and bottom at the area's top left, so the first differing pixel sets
    // the box; no such pixel leaves it empty.
    PixelRect ink{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // A pixel differing from the plain menu bitmap over the underlay by more than 24
            // counts as text.
            const Rgba plain = editortest::compositeOver(editortest::bitmapPixel(menuBitmap, x - area.left, y - area.top),
                                                         editortest::underlay(background, x, y));
            if (!pixelprobe::near(at(x, y), plain, 24)) {
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
        }
    }
    ASSERT_FALSE(ink.empty());
    // The text area runs from the left edge to the groove: for a menu at x = 0 the groove is at
    // 96, so the text's centre must be within 1.5 of 48.
    const int grooveX = area.right - 14;
    EXPECT_NEAR(ink.centreX(), (area.left + grooveX) / 2.0, 1.5) << ink;
    // The text must end at least 4 pixels before the groove.
    EXPECT_LE(ink.right + 4, grooveX) << "clear of the groove and arrow: " << ink;
    savePng("ProductEditor_menu_text_" + c.name + "_base" + std::to_string(kValueIndexBase));
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuText,
    testing::Values(
        MenuTextCase{{"PresetLabel"},
                     [](ProductEditorFixture& f) -> mivokit::CView* { return f.set().getPresetLabel(); },
                     {{StatusPresetModified, 0.0f}, {StatusPresetNumber, 3.0f}},
                     "EBU R128 Nrml"},
        MenuTextCase{{"ChannelOrderLabel"},
                     [](ProductEditorFixture& f) -> mivokit::CView* { return f.set().getChannelOrderLabel(); },
                     {{ParamSurroundChannelOrder, 0.5f}},
                     "SMPTE/ITU"},
        MenuTextCase{{"ProfileMenu"},
                     [](ProductEditorFixture& f) -> mivokit::CView* {
                         // The default template argument returns the plain CControl, which the
                         // test casts to a CParamDisplay.
                         return f.control(parameterId(ParamTruePeakProfile));
                     },
                     {},
                     ""}),
    mivotest::CaseName());

TEST_F(ProductEditorValues, TheLoudnessUnitReachesTheTargetAndSMaxSliders)
{
    open();
    auto* target = control<CHorizontalSliderWithText>(parameterId(ParamTarget));
    auto* smax = control<CHorizontalSliderWithText>(parameterId(ParamSMax));
    auto* threshold = control<CHorizontalSliderWithText>(parameterId(ParamTruePeakThreshold));
    show(ParamTarget, 0.5f);
    show(ParamSMax, 0.5f);
    // The unit is set after the values: Target and SMax must relabel their texts, while the
    // true-peak threshold keeps dBTP.
    show(ParamLoudnessUnit, 0.5f);
    EXPECT_EQ(target->getValueText(), "-22.0 LKFS");
    EXPECT_EQ(smax->getValueText(), "-21.0 LKFS");
    EXPECT_EQ(threshold->getValueText(), "-12.0 dBTP") << "not a loudness";
    // Seen: the redrawn Target slider differs from its LUFS look.
    const PixelRect targetAt = editorRectOf(*target);
    const std::vector<Rgba> lkfs = pixels(targetAt);
    show(ParamLoudnessUnit, 0.0f);
    EXPECT_EQ(target->getValueText(), "-22.0 LUFS");
    // Switching back to LUFS must redraw Target, so its pixels must differ from the LKFS look.
    EXPECT_NE(pixels(targetAt), lkfs);
}

TEST_F(ProductEditorValues, AValueSetsItsControlFirst)
{
    open();
    show(ParamTarget, 0.25f);
    EXPECT_FLOAT_EQ(control<CHorizontalSliderWithText>(parameterId(ParamTarget))->getValueNormalized(), 0.25f);
    show(ParamTruePeakProfile, 1.0f);
    EXPECT_EQ(control<BKOptionMenu>(parameterId(ParamTruePeakProfile))->getCurrentIndex(), 1);
    // 2/3 is frame 2 of the lamp's four.
    show(StatusAnalysis, 2.0f / 3.0f);
    EXPECT_EQ(control<mivokit::CMovieBitmap>(statusIndex(StatusAnalysis))->getCurrentFrame(), 2);
}

TEST_F(ProductEditorValues, NothingIsShownWhileTheEditorIsClosed)
{
    // Without open(), the values must leave Target at 0 and the preset label at "-".
    show(ParamTarget, 0.25f);
    show(StatusPresetModified, 0.0f);
    EXPECT_EQ(control<CHorizontalSliderWithText>(parameterId(ParamTarget))->getValueNormalized(), 0.0f);
    EXPECT_EQ(set().getPresetLabel()->getText(), "-");
}

} // namespace
