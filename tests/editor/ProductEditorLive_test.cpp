// The open product editor at work: the radar it makes, the throttled pull of histories and
// summaries, the plug-in's texts, what each control sends, the preset menu and the about box.

#include "ProductEditorTestSupport.h"

#include "BKTextLabel.h"
#include "CAboutView.h"
#include "EditorCommandTags.h"
#include "EditorMessageKeys.h"
#include "NamedCase.h"
#include "PresetListMessage.h"

#include "CKickButton.h"
#include "COptionMenu.h"
#include "CSplashScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using editortest::ProductEditorFixture;
using pixelprobe::Rgba;

namespace {

// The names the fake plug-in reports, in order. A factory preset's number is its position here (0
// to 3), and user presets are numbered from 4.
const std::vector<std::string> kFactoryNames = {"Default", "ATSC A/85", "ARIB TR-B32", "EBU R128 Normal"};

std::string editorText(std::string_view code)
{
    // Prefixes a code with kEditorText, the form in which the editor receives texts from the
    // plug-in.
    return std::string(editormessage::kEditorText) + std::string(code);
}

class ProductEditorLive : public ProductEditorFixture {
public:
    // The plug-in runs at a supported rate: the first idle shows no overlay.
    ProductEditorLive() { fake().values[statusIndex(StatusRateSupported)] = 1.0; }

    // Answers the editor's list requests as the plug-in's controller does: at once, inside the send.
    void answerRequests(std::vector<std::string> userNames = {}, std::int32_t selected = 0)
    {
        // Runs inside sendTextMessage, so the editor gets its answer before its request returns.
        // The lambda copies `userNames` and `selected`, so a later answerRequests replaces the
        // answers for the requests that follow.
        fake().onText = [this, userNames, selected](const std::string& text) {
            if (text == editormessage::kGetFactoryPresets) {
                editor->onPlugInText(PresetListMessage::build(editormessage::kSetFactoryPresets, kFactoryNames, {}));
            } else if (text == editormessage::kGetUserPresets) {
                editor->onPlugInText(PresetListMessage::build(editormessage::kSetUserPresets, userNames, {}));
            } else if (text == editormessage::kGetSelectedPreset) {
                editor->onPlugInText(std::string(editormessage::kSetSelectedPreset) + std::to_string(selected));
            }
        };
    }
    mivokit::COptionMenu& presetMenu() { return *control<mivokit::COptionMenu>(kPresetMenuTag); }
    std::vector<std::string> menuTitles()
    {
        std::vector<std::string> titles;
        for (std::int32_t i = 0; i < presetMenu().getNbEntries(); ++i) {
            const mivokit::CMenuItem* entry = presetMenu().getEntry(i);
            // Separators show as "---", so a title list tells where the factory entries end.
            titles.push_back(entry->isSeparator() ? "---" : entry->getTitle());
        }
        return titles;
    }
    // How often the set read the source history's write position: once per refresh that ran.
    long refreshesRun()
    {
        return std::count(fake().reads.begin(), fake().reads.end(), statusIndex(StatusSourceRadarPosition));
    }
    long dataReadsOf(std::int32_t kind)
    {
        // Counts getDataArray calls for `kind`, whether or not an array came back.
        return std::count(fake().dataReads.begin(), fake().dataReads.end(), kind);
    }
    // Moves the clock by `ms` without firing timers, then one refresh.
    void refreshAfter(std::uint32_t ms)
    {
        // setTicks moves the clock without firing the editor's timer, so no idle adds reads
        // between refreshes.
        window.setTicks(window.getTicks() + ms);
        set().refresh();
    }
};

TEST_F(ProductEditorLive, OpenMakesTheRadarInTheFrameAndCloseDeletesIt)
{
    // Radars are counted globally, so the check after close compares with the count before this
    // test rather than with 0.
    const int radarsBefore = BKVuRadar::getLiveRadarCount();
    open();
    BKVuRadar* made = editor->getRadar();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(set().getRadar(), made);
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->getView()->getFrame(), editor->getFrame());
    // The radar's placement and scale are fixed at open: target -6, 6 dB per ring, reference -9.
    EXPECT_EQ(made->getView()->getViewSize(), mivokit::CRect(5, 30, 450, 181));
    EXPECT_FLOAT_EQ(made->getTarget(), -6.0f);
    EXPECT_FLOAT_EQ(made->getDbPerRing(), 6.0f);
    EXPECT_FLOAT_EQ(made->getReferenceLevel(), -9.0f);

    editor->close();
    EXPECT_EQ(editor->getRadar(), nullptr);
    EXPECT_EQ(set().getRadar(), nullptr);
    EXPECT_EQ(BKVuRadar::getLiveRadarCount(), radarsBefore);
    open();
    EXPECT_NE(editor->getRadar(), nullptr) << "a new radar on the next open";
}

TEST_F(ProductEditorLive, RefreshesAtMostEveryFiftyMilliseconds)
{
    open();
    fake().reads.clear();
    for (int i = 0; i < 20; ++i) {
        refreshAfter(10);
    }
    // 200 ms in steps of 10: the first at once, then every 50 ms (10, 60, 110 and 160 ms).
    EXPECT_EQ(refreshesRun(), 4);

    // Idles on the editor's own 20 ms tick: every third one (20, 80, 140 and 200 ms on).
    editor->idle(); // the first idle's read of every value, 40 ms after the last refresh
    // The idle reads every index once, including the write position that refreshesRun counts. This
    // accounts for the fifth read without any refresh having run.
    ASSERT_EQ(refreshesRun(), 5) << "the values read, no refresh";
    fake().reads.clear();
    window.advanceClock(200);
    // 200 ms of ticks fire ten idles, and the four refreshes land on every third of them.
    EXPECT_EQ(refreshesRun(), 4);
}

TEST_F(ProductEditorLive, NoRefreshWhileTheClockReadsZeroOrTheRateOverlayShows)
{
    open();
    fake().reads.clear();
    // With the clock at 0 the throttle never lets a refresh run. The ticks are set to 1000 before
    // the next checks.
    window.setTicks(0);
    set().refresh();
    EXPECT_EQ(refreshesRun(), 0);
    window.setTicks(1000);
    // A rate value of 0 shows the overlay, which blocks refreshes even after 100 ms. Once the
    // value returns to 1, the next refresh runs.
    show(StatusRateSupported, 0.0f);
    refreshAfter(100);
    EXPECT_EQ(refreshesRun(), 0);
    show(StatusRateSupported, 1.0f);
    refreshAfter(100);
    EXPECT_EQ(refreshesRun(), 1);
}

TEST_F(ProductEditorLive, HistoriesEverySecondRefreshWhileASideIsActiveSummariesEveryTenth)
{
    open();
    // Kinds 0 and 1 are the two histories, 360 values each. The first refresh fetches both.
    fake().dataArrays[0] = std::vector<float>(360, -20.0f);
    fake().dataArrays[1] = std::vector<float>(360, -30.0f);
    refreshAfter(50); // the first refresh fetches both histories
    EXPECT_EQ(dataReadsOf(0), 1);
    EXPECT_EQ(set().getSourceHistory().front(), -20.0f);
    EXPECT_EQ(set().getProcessedHistory().back(), -30.0f);

    // No side active, no refresh pending: no fetch.
    for (int i = 0; i < 4; ++i) {
        refreshAfter(50);
    }
    EXPECT_EQ(dataReadsOf(0), 1);

    // With analysis available, ten refreshes fetch five times: 1 + 5 = 6. Kind 2 stays unread,
    // because no pass has finished.
    show(StatusAnalysisAvailable, 1.0f);
    for (int i = 0; i < 10; ++i) {
        refreshAfter(50);
    }
    EXPECT_EQ(dataReadsOf(0), 6) << "one fetch every second refresh";
    EXPECT_EQ(dataReadsOf(1), 6);
    EXPECT_EQ(dataReadsOf(2), 0) << "no summary without a finished pass";
}

TEST_F(ProductEditorLive, AHistoryOfAnotherLengthIsNotTaken)
{
    open();
    // Lengths of 359 and 361 are both fetched but refused, and each history keeps its initial
    // zeros.
    fake().dataArrays[0] = std::vector<float>(359, -20.0f);
    fake().dataArrays[1] = std::vector<float>(361, -20.0f);
    refreshAfter(50);
    EXPECT_EQ(dataReadsOf(0), 1);
    EXPECT_TRUE(std::all_of(set().getSourceHistory().begin(), set().getSourceHistory().end(),
                            [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(set().getProcessedHistory().begin(), set().getProcessedHistory().end(),
                            [](float v) { return v == 0.0f; }));
}

struct SummaryCase {
    const char* name;
    // Number of floats the fake returns for kind 2. Only 19 is taken; 18, 20 and none leave the
    // source readout at "0.0" and invalid.
    std::size_t floats;
    bool taken;
};

class SummaryFetch : public ProductEditorLive, public testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryFetch, TheSourceSummaryArrivesWithinTenRefreshesOfGAD)
{
    open();
    std::vector<float> summary(GetParam().floats, -3.0f);
    if (!summary.empty()) {
        // The first float becomes the integrated readout, -23.04 shown rounded to "-23.0".
        summary[0] = -23.04f;
    }
    fake().dataArrays[2] = summary;
    editor->idle(); // the values, radar on
    show(StatusAnalysisAvailable, 1.0f);
    // The analysis-done text arms a single summary fetch, which falls within the next ten
    // refreshes.
    editor->onPlugInText(editorText(editormessage::kAnalysisDone));
    for (int i = 0; i < 11; ++i) {
        refreshAfter(50);
    }
    EXPECT_EQ(dataReadsOf(2), 1);
    // Kind 3 is never read here, since no processed pass is reported.
    EXPECT_EQ(dataReadsOf(3), 0);
    BKVuRadar& shown = *editor->getRadar();
    EXPECT_EQ(shown.getValueText(BKVuRadar::kSourceSide, BKVuRadar::kIntReadout), GetParam().taken ? "-23.0" : "0.0");
    EXPECT_EQ(shown.isValid(BKVuRadar::kSourceSide), GetParam().taken);

    // The flag went with the read, whatever came back.
    for (int i = 0; i < 10; ++i) {
        refreshAfter(50);
    }
    EXPECT_EQ(dataReadsOf(2), 1);
}

INSTANTIATE_TEST_SUITE_P(Replies, SummaryFetch,
                         testing::Values(SummaryCase{"NineteenFloats", 19, true}, SummaryCase{"Eighteen", 18, false},
                                         SummaryCase{"Twenty", 20, false}, SummaryCase{"None", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductEditorLive, PushedHistoriesCarryTheWritePositionsOfStatusValuesNineAndTen)
{
    open();
    // The positions are doubles in the status values and reach the radar as whole numbers.
    fake().values[statusIndex(StatusSourceRadarPosition)] = 123.0;
    fake().values[statusIndex(StatusProcessedRadarPosition)] = 45.0;
    refreshAfter(50);
    EXPECT_EQ(editor->getRadar()->getWritePosition(BKVuRadar::kSourceSide), 123);
    EXPECT_EQ(editor->getRadar()->getWritePosition(BKVuRadar::kProcessedSide), 45);
}

TEST_F(ProductEditorLive, PresetChangedFromAnotherThreadShowsOnTheNextRefresh)
{
    open();
    show(StatusPresetModified, 0.0f);
    show(StatusPresetNumber, 3.0f);
    ASSERT_EQ(set().getPresetLabel()->getText(), "EBU R128 Nrml");
    // The text arrives on another thread and is joined before the check. The label must not change
    // until refresh runs on the test's own thread.
    std::thread([this] { editor->onPlugInText(editorText(editormessage::kPresetChanged)); }).join();
    EXPECT_EQ(set().getPresetLabel()->getText(), "EBU R128 Nrml") << "nothing touched off the GUI thread";
    set().refresh();
    EXPECT_EQ(set().getPresetLabel()->getText(), "-");
}

TEST_F(ProductEditorLive, BeginEditOfAParameterNamesItFirst)
{
    open();
    editor->controlBeginEdit(set().find(parameterId(ParamSMax)));
    editor->controlBeginEdit(set().find(kAboutButtonTag));
    // Only a parameter's control sends a text naming its tag. Both controls still reach beginEdit,
    // in call order.
    EXPECT_EQ(fake().texts.back(), "PaChMs" + std::to_string(parameterId(ParamSMax)));
    EXPECT_EQ(std::count(fake().texts.begin(), fake().texts.end(), "PaChMs" + std::to_string(kAboutButtonTag)), 0);
    EXPECT_EQ(fake().edits, (std::vector<std::string>{"begin " + std::to_string(parameterId(ParamSMax)),
                                                      "begin " + std::to_string(kAboutButtonTag)}));
}

TEST_F(ProductEditorLive, CommandTagsNeverReachTheParameters)
{
    open();
    for (const std::int32_t tag : {kPresetMenuTag, kAboutButtonTag, kAboutBoxTag}) {
        for (const float value : {0.0f, 0.5f}) {
            // A control of the command's tag holding any value but the one its command acts on.
            auto probe = mivokit::makeOwned<mivokit::CKickButton>(mivokit::CRect(0, 0, 1, 1), editor.get(), tag, nullptr);
            probe->setValue(value);
            editor->valueChanged(probe.get());
        }
    }
    // No command value reaches setParameter. A parameter control then sends its normalised value
    // once, unchanged.
    EXPECT_TRUE(fake().sets.empty());
    mivokit::CControl* target = set().find(parameterId(ParamTarget));
    target->setValueNormalized(0.75f);
    editor->valueChanged(target);
    ASSERT_EQ(fake().sets.size(), 1u);
    EXPECT_EQ(fake().sets[0].first, parameterId(ParamTarget));
    EXPECT_FLOAT_EQ(static_cast<float>(fake().sets[0].second), 0.75f);
}

TEST_F(ProductEditorLive, WithoutUserPresetsTheMenuHoldsTheFactoryNamesAndNoSeparator)
{
    // Selected preset 2 is the third factory entry, at menu index 2, since there is no separator
    // before it.
    answerRequests({}, 2);
    open();
    EXPECT_EQ(menuTitles(), kFactoryNames);
    EXPECT_EQ(presetMenu().getCurrentIndex(), 2);
}

TEST_F(ProductEditorLive, UserPresetsFollowASeparatorSortedAndTheSelectedOneIsChosen)
{
    // User presets are numbered after the factory ones: "Zed" 4, "Alpha" 5.
    answerRequests({"Zed", "Alpha"}, 4);
    open();
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Default", "ATSC A/85", "ARIB TR-B32", "EBU R128 Normal", "---",
                                                      "Alpha", "Zed"}));
    EXPECT_EQ(presetMenu().getCurrent()->getTitle(), "Zed");
}

TEST_F(ProductEditorLive, ASelectedNumberOfNoEntryLeavesTheSelection)
{
    answerRequests({"Zed"}, 1);
    open();
    ASSERT_EQ(presetMenu().getCurrentIndex(), 1);
    // A number matching no entry leaves index 1 chosen, so a rebuild never clears the selection.
    answerRequests({"Zed"}, 99);
    editor->buildPresetMenu();
    EXPECT_EQ(presetMenu().getCurrentIndex(), 1);
}

TEST_F(ProductEditorLive, ChoosingAnEntryByClicksLoadsItsPreset)
{
    answerRequests({"Mine"}, 0);
    open();
    fake().texts.clear();
    const auto choose = [this](std::int32_t position) {
        // The menu's view size is offset by kPanelTop to form the editor point that the platform
        // clicks.
        platform().click(presetMenu().getViewSize().getCenter() + mivokit::CPoint(0, editortest::kPanelTop));
        ASSERT_TRUE(platform().isPopupOpen());
        platform().popupClick(presetMenu().getPopupEntryRect(position).getCenter());
    };
    // Position 3 is factory preset 3. The editor sends the new number, then a load request naming
    // the preset.
    choose(3);
    EXPECT_EQ(std::vector<std::string>(fake().texts.end() - 2, fake().texts.end()),
              (std::vector<std::string>{"CSRVSetSelectedPresetNumber3", "GAGenMesPrLoadEBU R128 Normal"}));
    EXPECT_EQ(editor->getTextReceiver().getSelectedPresetNumber(), 3);

    // Position 4 is the separator, so position 5 is the first user entry, preset number 4, loaded
    // by its name.
    choose(5); // past the separator: the user preset's number
    EXPECT_EQ(std::vector<std::string>(fake().texts.end() - 2, fake().texts.end()),
              (std::vector<std::string>{"CSRVSetSelectedPresetNumber4", "GAGenMesPrLoadMine"}));
    EXPECT_TRUE(fake().sets.empty()) << "the menu's value is no parameter";
}

TEST_F(ProductEditorLive, TheAboutBoxHidesTheRadarUntilALeftClickClosesIt)
{
    open();
    // Clicking the about button opens the box as the frame's modal view, hides the radar and sends
    // a text to the plug-in.
    const auto about = set().find(kAboutButtonTag)->getViewSize().getCenter();
    platform().click(about);
    ASSERT_NE(editor->getAboutView(), nullptr);
    EXPECT_EQ(editor->getFrame()->getModalView(), editor->getAboutView());
    EXPECT_FALSE(editor->getRadar()->isVisible());
    EXPECT_EQ(fake().texts.back(), "GAGenMesAbSp");
    savePng("ProductEditor_about");

    // A left click anywhere on the box closes it and gives the radar back its visibility.
    platform().click(mivokit::CPoint(200, 150));
    EXPECT_EQ(editor->getAboutView(), nullptr);
    EXPECT_EQ(editor->getFrame()->getModalView(), nullptr);
    EXPECT_TRUE(editor->getRadar()->isVisible());
    EXPECT_TRUE(fake().sets.empty()) << "no parameter changed";
}

TEST_F(ProductEditorLive, ARadarHiddenByTheRateOverlayStaysHiddenAfterTheAboutBox)
{
    open();
    show(StatusRateSupported, 0.0f);
    ASSERT_FALSE(editor->getRadar()->isVisible());
    // openAbout opens the box directly, without a click or the button's value.
    editor->openAbout();
    ASSERT_NE(editor->getAboutView(), nullptr);
    platform().click(mivokit::CPoint(200, 150));
    EXPECT_EQ(editor->getAboutView(), nullptr);
    EXPECT_FALSE(editor->getRadar()->isVisible());
    EXPECT_TRUE(fake().sets.empty());
}

// The rate changes while the about box is shown: the radar stays hidden under the box, and when
// the box closes it shows as the rate overlay wants, hidden under the overlay or shown without it.
struct AboutRateCase : mivotest::NamedCase {
    float rateBefore;                  // status 13 before the box opens
    std::vector<float> ratesWhileOpen; // status 13 values while it is shown
    bool radarAfter;
};

class AboutBoxAndRate : public ProductEditorLive, public testing::WithParamInterface<AboutRateCase> {};

TEST_P(AboutBoxAndRate, TheRadarShowsAfterTheBoxAsTheOverlayWants)
{
    const AboutRateCase& c = GetParam();
    open();
    show(StatusRateSupported, c.rateBefore);
    editor->openAbout();
    ASSERT_NE(editor->getAboutView(), nullptr);
    for (const float rate : c.ratesWhileOpen) {
        show(StatusRateSupported, rate);
        // The box keeps the radar hidden whatever the rate says while it is shown.
        EXPECT_FALSE(editor->getRadar()->isVisible()) << "under the about box";
    }
    platform().click(mivokit::CPoint(200, 150));
    ASSERT_EQ(editor->getAboutView(), nullptr);
    // After the box the radar follows the last rate value: shown with no overlay, hidden under it.
    EXPECT_EQ(editor->getRadar()->isVisible(), c.radarAfter);
    EXPECT_EQ(set().getRateOverlay() == nullptr, c.radarAfter);
    EXPECT_EQ(editor->getRadar()->getView()->isVisible(), c.radarAfter) << "the radar's view as well";
    // Seen: the overlay's grey over the whole editor, or the editor without it.
    pixelprobe::PngOnFailure dump(image());
    const Rgba corner = at(2, 2);
    // Over the overlay, the corner is grey (150, 150, 150) at alpha 220 composited over the
    // background; without it, the corner shows the background alone.
    EXPECT_EQ(pixelprobe::near(corner, editortest::compositeOver(mivokit::CColor(150, 150, 150, 220),
                                                                 editortest::bitmapPixel(bitmap(500), 2, 2)),
                               2),
              !c.radarAfter)
        << corner;
    savePng("ProductEditor_after_about_" + c.name);

    // And the overlay keeps deciding afterwards.
    show(StatusRateSupported, 1.0f);
    EXPECT_TRUE(editor->getRadar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Rates, AboutBoxAndRate,
                         testing::Values(AboutRateCase{{"RefusedWhileShown"}, 1.0f, {0.0f}, false},
                                         AboutRateCase{{"RefusedBeforeSupportedWhileShown"}, 0.0f, {1.0f}, true},
                                         AboutRateCase{{"RefusedAndSupportedAgainWhileShown"}, 1.0f, {0.0f, 1.0f}, true},
                                         AboutRateCase{{"SupportedThroughout"}, 1.0f, {1.0f}, true},
                                         AboutRateCase{{"RefusedThroughout"}, 0.0f, {0.0f}, false}),
                         mivotest::CaseName());

TEST_F(ProductEditorLive, CloseWithTheAboutBoxOpenLeavesNothingBehind)
{
    open();
    editor->openAbout();
    // Closing with the box open must drop the about view, so the next open starts with no modal
    // view.
    editor->close();
    EXPECT_EQ(editor->getAboutView(), nullptr);
    open();
    EXPECT_EQ(editor->getFrame()->getModalView(), nullptr);
}

} // namespace
