// The framework editor: its idle timer and the routing of ticks, the hand-off of marked values
// from any thread to the GUI thread's idle, zoom, the clipboard copy and paste of the state
// document, the mapping through the descriptors and what each control tag reaches.
#include "GuiEditorTestSupport.h"

#include "CControl.h"
#include "EditorCommandTags.h"
#include "EditorTimer.h"
#include "MemoryClipboard.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include "KitTestSupport.h"
#include "NamedCase.h"
#include "NestedXml.h"
#include "StateDocumentXml.h"

#include <boost/property_tree/xml_parser.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using editortest::TestEditor;
using mivokit::CRect;
using mivokit::OffscreenWindow;

// Returns 0, 1, ..., count - 1, the order in which one idle reads every marked index.
std::vector<std::int32_t> allIndices(std::int32_t count)
{
    std::vector<std::int32_t> indices(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        indices[static_cast<std::size_t>(i)] = i;
    }
    return indices;
}

// An editor idled once, so that the first idle's read of every index is behind it.
void settle(TestEditor& editor)
{
    // Marking every index and idling uses up the first full read. Clearing reads and shown
    // afterwards leaves each test to see only what its own marks cause.
    for (std::int32_t i = 0; i < editor.getValueCount(); ++i) {
        editor.markValueChanged(i);
    }
    editor.idle();
    editor.fake().reads.clear();
    editor.shown.clear();
}

// ---- The timer and the marks: the edge cases of the editor framework ----

struct TimerCase : mivotest::NamedCase {
    // Each case body runs as one lambda and builds its own windows and editors; an ASSERT in it
    // ends only that lambda and still fails the test.
    std::function<void()> run;
};

class EditorFrameworkEdgeCase : public testing::TestWithParam<TimerCase> {};

TEST_P(EditorFrameworkEdgeCase, Holds)
{
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorFrameworkEdgeCase,
    testing::Values(
        TimerCase{{"TwoEditorsTimersRouteToTheirOwnIdle"},
                  [] {
                      OffscreenWindow window;
                      TestEditor fast(&window.getTimers());
                      TestEditor slow(&window.getTimers());
                      // The default period is 100 ms, as the later cases show. With fast set to 30
                      // ms, 300 ms gives 300 / 30 = 10 idles to fast and 300 / 100 = 3 to slow.
                      ASSERT_TRUE(fast.getEditorTimer().setPeriod(30));
                      ASSERT_TRUE(fast.getEditorTimer().start());
                      ASSERT_TRUE(slow.getEditorTimer().start());
                      EXPECT_NE(fast.getEditorTimer().getTimerId(), slow.getEditorTimer().getTimerId());
                      window.advanceClock(300);
                      EXPECT_EQ(fast.idles, 10);
                      EXPECT_EQ(slow.idles, 3);
                  }},
        TimerCase{{"TimersOfTwoWindowsWithTheSameIdRouteToTheirOwnIdle"},
                  [] {
                      OffscreenWindow first;
                      OffscreenWindow second;
                      TestEditor one(&first.getTimers());
                      TestEditor two(&second.getTimers());
                      ASSERT_TRUE(one.getEditorTimer().start());
                      ASSERT_TRUE(two.getEditorTimer().start());
                      // The two windows' timer services hand out the same id, so a tick must reach
                      // its editor by service and not by id alone.
                      ASSERT_EQ(one.getEditorTimer().getTimerId(), two.getEditorTimer().getTimerId());
                      // 200 ms on the second window's clock gives two its two ticks and one none;
                      // a later 100 ms on the first window's clock gives one its first.
                      second.advanceClock(200);
                      EXPECT_EQ(one.idles, 0);
                      EXPECT_EQ(two.idles, 2);
                      first.advanceClock(100);
                      EXPECT_EQ(one.idles, 1);
                      EXPECT_EQ(two.idles, 2);
                  }},
        TimerCase{{"StoppingATimerThatNeverStartedAnswersFalseAndLeavesTheList"},
                  [] {
                      OffscreenWindow window;
                      TestEditor running(&window.getTimers());
                      TestEditor idle(&window.getTimers());
                      ASSERT_TRUE(running.getEditorTimer().start());
                      const std::vector<EditorTimer*> before = editorTimerList();
                      // The never-started timer must answer false and touch neither the shared
                      // list of editor timers nor the window's timers, which hold only the running
                      // one.
                      EXPECT_FALSE(idle.getEditorTimer().stop());
                      EXPECT_EQ(editorTimerList(), before);
                      EXPECT_EQ(window.getTimers().size(), 1u);
                  }},
        TimerCase{{"SetPeriodWithTheSamePeriodAnswersFalseAndDoesNotRestart"},
                  [] {
                      OffscreenWindow window;
                      TestEditor editor(&window.getTimers());
                      ASSERT_TRUE(editor.getEditorTimer().start());
                      const EditorTimer::TimerId id = editor.getEditorTimer().getTimerId();
                      window.advanceClock(60);
                      // Setting the period it already has changes nothing: 60 + 40 = 100 ms after
                      // the start, exactly one tick has come.
                      EXPECT_FALSE(editor.getEditorTimer().setPeriod(100));
                      EXPECT_EQ(editor.getEditorTimer().getTimerId(), id);
                      window.advanceClock(40);
                      EXPECT_EQ(editor.idles, 1) << "the tick stays 100 ms after the start";
                      EXPECT_TRUE(editor.getEditorTimer().setPeriod(50));
                      EXPECT_NE(editor.getEditorTimer().getTimerId(), id) << "a new period restarts";
                      // Restarting with a new id must not enter the timer twice in
                      // editorTimerList.
                      EXPECT_EQ(std::count(editorTimerList().begin(), editorTimerList().end(), &editor.getEditorTimer()), 1);
                  }},
        // A plug-in's frame fires its timers while the host's idle call pumps it: the editor's
        // tick there must not run the editor's idle a second time, nested in the first.
        TimerCase{{"ATickInsideTheHostsIdleCallIsNoSecondIdle"},
                  [] {
                      OffscreenWindow window;
                      struct EditorWhoseIdleLetsTimeGoBy : TestEditor {
                          using TestEditor::TestEditor;
                          // The mark of index 3 makes idle pass its value on through setParameter,
                          // and this override lets 150 ms go by there, past the timer's 100 ms
                          // period.
                          void setParameter(std::int32_t index, float value) override
                          {
                              TestEditor::setParameter(index, value);
                              if (window != nullptr) {
                                  window->advanceClock(150); // the timer's period passes inside idle
                              }
                          }
                          OffscreenWindow* window = nullptr;
                      } editor(&window.getTimers());
                      editor.window = &window;
                      ASSERT_TRUE(editor.getEditorTimer().start());
                      editor.markValueChanged(3);
                      editor.idle();
                      // The tick that fell inside the host's idle call is not a second idle, so
                      // the count stays at 1.
                      EXPECT_EQ(editor.idles, 1);
                      EXPECT_EQ(editor.fake().reads, std::vector<std::int32_t>{3});
                      editor.window = nullptr;
                      // With window cleared, setParameter no longer moves the clock; 150 + 100 =
                      // 250 ms since the start takes in the 200 ms tick, which runs idle normally.
                      window.advanceClock(100);
                      EXPECT_EQ(editor.idles, 2) << "a tick outside the host's idle call idles the editor";
                  }},
        TimerCase{{"ATimerWithoutAServiceStaysStoppedAndTheHostsIdleStillReads"},
                  [] {
                      // With no timer service the timer cannot start, but the host's own idle()
                      // calls still read marked values.
                      TestEditor editor(nullptr);
                      EXPECT_FALSE(editor.getEditorTimer().start());
                      EXPECT_FALSE(editor.getEditorTimer().isRunning());
                      settle(editor);
                      editor.markValueChanged(4);
                      editor.idle();
                      EXPECT_EQ(editor.fake().reads, std::vector<std::int32_t>{4});
                  }},
        TimerCase{{"MarksOutsideTheValueRangeChangeNothing"},
                  [] {
                      TestEditor editor;
                      settle(editor);
                      // Indices -1 and kEditorValueCount lie outside the marked range, so they are
                      // dropped without a read.
                      editor.markValueChanged(-1);
                      editor.markValueChanged(kEditorValueCount);
                      editor.idle();
                      EXPECT_TRUE(editor.fake().reads.empty());
                  }},
        TimerCase{{"SeveralMarksOfOneIndexBeforeAnIdleLeadToOneRead"},
                  [] {
                      TestEditor editor;
                      settle(editor);
                      // Index 5 gets a value before its marks, so the value pushed for it can be
                      // told apart from index 2's default of 0.
                      editor.fake().values[5] = 0.25;
                      for (int i = 0; i < 4; ++i) {
                          editor.markValueChanged(5);
                      }
                      editor.markValueChanged(2);
                      // Index 5 was marked first, but reads go in ascending index order, 2 then 5.
                      // The second idle finds nothing marked and reads nothing.
                      editor.idle();
                      editor.idle();
                      EXPECT_EQ(editor.fake().reads, (std::vector<std::int32_t>{2, 5}));
                      EXPECT_EQ(editor.shown, (std::vector<std::pair<std::int32_t, float>>{{2, 0.0f}, {5, 0.25f}}));
                  }}),
    mivotest::CaseName());

TEST(EditorMarks, EveryValueIsReadOnTheFirstIdle)
{
    TestEditor editor;
    EXPECT_EQ(editor.getValueCount(), kValueIndexBase + 23);
    // Before any mark, an idle reads nothing.
    editor.idle();
    EXPECT_TRUE(editor.fake().reads.empty()) << "nothing marked yet";
    for (std::int32_t i = 0; i < editor.getValueCount(); ++i) {
        editor.markValueChanged(i);
    }
    editor.idle();
    EXPECT_EQ(editor.fake().reads, allIndices(editor.getValueCount()));
}

TEST(EditorMarks, AMarkThatLandsWhileIdleReadsIsReadOnTheNextIdle)
{
    TestEditor editor;
    settle(editor);
    // While idle reads index 9, the plug-in marks index 3, which the scan has passed.
    editor.fake().onRead = [&editor](std::int32_t index) {
        if (index == 9) {
            editor.markValueChanged(3);
        }
    };
    editor.markValueChanged(9);
    editor.idle();
    editor.fake().onRead = nullptr;
    EXPECT_EQ(editor.fake().reads, std::vector<std::int32_t>{9});
    // reads is not cleared between idles, so the 3 read here follows the earlier 9.
    editor.idle();
    EXPECT_EQ(editor.fake().reads, (std::vector<std::int32_t>{9, 3}));
}

TEST(EditorMarks, NoMarkOfAnotherThreadIsLostWhileTheGuiThreadIdles)
{
    TestEditor editor;
    settle(editor);
    const std::int32_t count = editor.getValueCount();
    // Sequence numbers: when each index was last marked, and how far the marks had come when the
    // editor last read it.
    std::atomic<std::uint64_t> sequence{0};
    // One slot per index, each atomic because the writer thread and the GUI thread both touch it.
    std::vector<std::atomic<std::uint64_t>> lastMarked(static_cast<std::size_t>(count));
    std::vector<std::atomic<std::uint64_t>> lastRead(static_cast<std::size_t>(count));
    // Each read records how far the marks have come, so any mark made before the read has a
    // sequence number no larger.
    editor.fake().onRead = [&](std::int32_t index) {
        lastRead[static_cast<std::size_t>(index)].store(sequence.load());
    };
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (std::uint64_t n = 0; n < 200000; ++n) {
            // The writer steps through the indices 7 at a time modulo count, marking each many
            // times over the 200000 marks.
            const auto index = static_cast<std::int32_t>((n * 7) % static_cast<std::uint64_t>(count));
            // The number is stored before the mark is made, so a read that sees this mark records
            // a number at least as large. A lost mark would leave lastRead below lastMarked.
            lastMarked[static_cast<std::size_t>(index)].store(sequence.fetch_add(1) + 1);
            editor.markValueChanged(index);
        }
        writing.store(false);
    });
    // The GUI thread idles for as long as the writer runs, so marks land while idle is scanning.
    while (writing.load()) {
        editor.idle();
    }
    writer.join();
    // One last idle after the join reads any marks made after the loop's final idle.
    editor.idle();
    for (std::int32_t i = 0; i < count; ++i) {
        // For each index, the last read came no earlier than the last mark, so no mark was left
        // unread.
        EXPECT_GE(lastRead[static_cast<std::size_t>(i)].load(), lastMarked[static_cast<std::size_t>(i)].load())
            << "index " << i;
    }
}

// ---- Zoom ----

class EditorZoom : public testing::Test {
protected:
    // background is declared before bitmap, which wraps it, so it is created first. The frame is
    // 120 x 80, the image's size.
    EditorZoom() : background(kittest::stackedImage(120, 80, {mivokit::CColor{10, 20, 30, 255}}))
    {
        auto* frame = new mivokit::CFrame(CRect(0, 0, 120, 80), &editor);
        EXPECT_TRUE(frame->open(window.getHandle()));
        editor.show(frame, &bitmap);
    }
    // The frame is closed before the background surface is released.
    ~EditorZoom() override
    {
        editor.getFrame()->close();
        cairo_surface_destroy(background);
    }

    OffscreenWindow window;
    cairo_surface_t* background;
    mivokit::CBitmap bitmap{background};
    TestEditor editor;
};

TEST(EditorZoomWithoutFrame, GetZoomIsZeroAndSetZoomDoesNothing)
{
    TestEditor editor;
    // With no frame shown, the zoom reads 0 and nothing can be resized, so the editor rectangle
    // keeps right 0.
    EXPECT_EQ(editor.getZoom(), 0.0);
    editor.setZoom(1.5f);
    EXPECT_FALSE(editor.resizeEditor(CRect(0, 0, 10, 10)));
    EXPECT_EQ(editor.getEditorRect().right, 0);
}

TEST_F(EditorZoom, SetMaxZoomBelowTheZoomZoomsBack)
{
    // 1.5 x 120 = 180 and 1.5 x 80 = 120; the editor rectangle, the frame and the platform frame
    // all take the new size.
    editor.setZoom(1.5f);
    EXPECT_EQ(editor.getZoom(), 1.5);
    EXPECT_EQ(editor.getEditorRect().right, 180);
    EXPECT_EQ(editor.getEditorRect().bottom, 120);
    EXPECT_EQ(editor.getFrame()->getViewSize(), CRect(0, 0, 180, 120));
    EXPECT_EQ(window.getPlatformFrame()->getSize(), CRect(0, 0, 180, 120));

    // Lowering the largest zoom below the current one brings the zoom down to 1.0 and the size
    // back to 120 x 80.
    editor.setMaxZoom(1.0f);
    EXPECT_EQ(editor.getZoom(), 1.0);
    EXPECT_EQ(editor.getEditorRect().right, 120);
    EXPECT_EQ(editor.getEditorRect().bottom, 80);
}

TEST_F(EditorZoom, ZoomsAboveTheLargestOrThatTheFrameRefusesChangeNothing)
{
    // 2.5, a negative zoom and NaN are all rejected; the zoom stays 1.0 and the editor rectangle,
    // never resized, keeps right 0.
    editor.setZoom(2.5f);
    editor.setZoom(-1.0f);
    editor.setZoom(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(editor.getZoom(), 1.0);
    EXPECT_EQ(editor.getEditorRect().right, 0) << "never resized";
}

TEST_F(EditorZoom, ResizeEditorRewritesTheRectangleWithEdgesHeldInSixteenBits)
{
    // Edges are cut to whole numbers, 202.7 to 202 and 103.2 to 103, while the frame gets the
    // exact 200.7 x 100.2 size at the origin.
    EXPECT_TRUE(editor.resizeEditor(CRect(2, 3, 202.7, 103.2)));
    EXPECT_EQ(editor.getEditorRect().left, 2);
    EXPECT_EQ(editor.getEditorRect().top, 3);
    EXPECT_EQ(editor.getEditorRect().right, 202);
    EXPECT_EQ(editor.getEditorRect().bottom, 103);
    EXPECT_EQ(editor.getFrame()->getViewSize(), CRect(0, 0, 200.7, 100.2));

    // 70000 does not fit in 16 bits, so the edge is held at 32767.
    EXPECT_TRUE(editor.resizeEditor(CRect(0, 0, 70000, 10)));
    EXPECT_EQ(editor.getEditorRect().right, 32767);
}

// ---- Clipboard ----

PluginStateDocument stateDocument(const char* action)
{
    // A minimal state document: a null action leaves out the Action key, while "" writes it empty.
    PluginStateDocument document;
    document.put("PluginState.PluginInfo.Version", "1");
    document.put("PluginState.PluginInfo.Name", "Mv6n");
    if (action != nullptr) {
        document.put("PluginState.PluginInfo.Action", action);
    }
    document.put("PluginState.Parameters.Par0.Name", "Target");
    document.put("PluginState.Parameters.Par0.Value", "0.25");
    document.put("PluginState.Parameters.Par0.Index", "0");
    document.put("PluginState.DSPChunk.Data", "AwA=");
    return document;
}

class EditorClipboard : public testing::Test {
protected:
    // The clipboard is set before any copy or paste; EditorClipboardAbsent covers an editor that
    // has none.
    EditorClipboard() { editor.setClipboard(&clipboard); }

    void paste()
    {
        // A paste is a control with kPasteStateTag reporting a change, as a button in the editor
        // would.
        mivokit::CControl control(CRect(0, 0, 10, 10), &editor, kPasteStateTag);
        editor.valueChanged(&control);
    }

    mivodesktop::MemoryClipboard clipboard;
    TestEditor editor;
};

TEST_F(EditorClipboard, ACopiedDocumentLandsAsTextAndPastesBackUnchanged)
{
    const PluginStateDocument document = stateDocument("Clipboard");
    // A document whose Action is "Clipboard" is written to the clipboard as text.
    editor.onStateDocument(document);
    const std::optional<std::string> text = clipboard.getText();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->find('\0'), std::string::npos) << "the text ends at its terminating NUL";
    // rfind from position 0 matches only at the start, so the text must begin with the XML
    // declaration.
    EXPECT_EQ(text->rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    EXPECT_NE(text->find("\n  <PluginInfo>"), std::string::npos) << "indented by two blanks";

    paste();
    ASSERT_EQ(editor.fake().documents.size(), 1u);
    // The pasted text parses back into a document equal to the one copied and reaches the plug-in.
    EXPECT_EQ(editor.fake().documents[0], document);
    EXPECT_TRUE(editor.fake().sets.empty()) << "the paste control's value is not a parameter";
}

TEST_F(EditorClipboard, APasteReadsTheTextOnlyUpToItsNul)
{
    std::ostringstream xml;
    boost::property_tree::write_xml(xml, stateDocument("Clipboard"));
    // A NUL and trailing junk follow the XML; the paste must stop at the NUL and still parse.
    clipboard.setText(xml.str() + std::string(1, '\0') + "<garbage");
    paste();
    ASSERT_EQ(editor.fake().documents.size(), 1u);
    EXPECT_EQ(editor.fake().documents[0], stateDocument("Clipboard"));
}

struct IgnoredDocumentCase : mivotest::NamedCase {
    std::function<PluginStateDocument()> document;
};

class EditorClipboardIgnores : public EditorClipboard, public testing::WithParamInterface<IgnoredDocumentCase> {};

TEST_P(EditorClipboardIgnores, TheDocumentAndLeavesTheClipboard)
{
    clipboard.setText("before");
    // Only an Action of exactly "Clipboard" is copied. Another action, an empty one, a different
    // case, a missing Action or a missing PluginInfo all leave the clipboard's earlier text in
    // place.
    editor.onStateDocument(GetParam().document());
    EXPECT_EQ(clipboard.getText(), std::optional<std::string>("before"));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, EditorClipboardIgnores,
    testing::Values(IgnoredDocumentCase{{"GUIWantsUpdate"}, [] { return stateDocument("GUIWantsUpdate"); }},
                    IgnoredDocumentCase{{"EmptyAction"}, [] { return stateDocument(""); }},
                    IgnoredDocumentCase{{"ClipboardInAnotherCase"}, [] { return stateDocument("clipboard"); }},
                    IgnoredDocumentCase{{"NoAction"}, [] { return stateDocument(nullptr); }},
                    IgnoredDocumentCase{{"NoPluginInfo"},
                                        [] {
                                            PluginStateDocument document = stateDocument("Clipboard");
                                            document.get_child("PluginState").erase("PluginInfo");
                                            return document;
                                        }}),
    mivotest::CaseName());

struct DroppedPasteCase : mivotest::NamedCase {
    std::optional<std::string> text;
    bool refused = false;
};

class EditorClipboardDrops : public EditorClipboard, public testing::WithParamInterface<DroppedPasteCase> {};

TEST_P(EditorClipboardDrops, APasteThatCannotApply)
{
    // A case without text leaves the clipboard empty.
    if (GetParam().text) {
        clipboard.setText(*GetParam().text);
    }
    // When refused is set, the fake plug-in turns the parsed document down.
    editor.fake().refuseDocuments = GetParam().refused;
    // Every bad paste is dropped quietly: no exception, and neither a document nor a parameter
    // reaches the plug-in.
    EXPECT_NO_THROW(paste());
    EXPECT_TRUE(editor.fake().documents.empty());
    EXPECT_TRUE(editor.fake().sets.empty());
}

// The cases run from no text at all to text that goes too deep (50000 nested elements) or too long
// (kMaxStateDocumentBytes of blanks plus the tags), and end with a valid document that the plug-in
// refuses.
INSTANTIATE_TEST_SUITE_P(
    Pastes, EditorClipboardDrops,
    testing::Values(DroppedPasteCase{{"EmptyClipboard"}, std::nullopt},
                    DroppedPasteCase{{"EmptyText"}, std::string()},
                    DroppedPasteCase{{"NotXml"}, std::string("Target=0.25")},
                    DroppedPasteCase{{"UnclosedElement"}, std::string("<PluginState><PluginInfo>")},
                    DroppedPasteCase{{"NestedFiftyThousandLevels"}, mivotest::nestedXml(50000)},
                    DroppedPasteCase{{"LongerThanAStateDocument"},
                                     "<PluginState>" + std::string(kMaxStateDocumentBytes, ' ') + "</PluginState>"},
                    DroppedPasteCase{{"RefusedByThePlugIn"}, std::string("<PluginState/>"), true}),
    mivotest::CaseName());

TEST(EditorClipboardAbsent, CopyAndPasteDoNothingWithoutAClipboard)
{
    TestEditor editor;
    // With no clipboard set, neither the copy nor the paste may fail or reach the plug-in.
    editor.onStateDocument(stateDocument("Clipboard"));
    mivokit::CControl control(CRect(0, 0, 10, 10), &editor, kPasteStateTag);
    editor.valueChanged(&control);
    EXPECT_TRUE(editor.fake().documents.empty());
}

// ---- Control tags ----

struct TagCase : mivotest::NamedCase {
    std::int32_t tag;
    bool sentAsParameter;
    std::vector<std::string> texts;
};

class EditorControlTag : public testing::TestWithParam<TagCase> {};

TEST_P(EditorControlTag, ReachesThePlugInOnlyAsItsRoleSays)
{
    TestEditor editor;
    mivokit::CControl control(CRect(0, 0, 10, 10), &editor, GetParam().tag);
    // 0.75 is the value a parameter tag must pass on to the plug-in unchanged.
    control.setValueNormalized(0.75f);
    editor.valueChanged(&control);
    // Begin and end edit are passed on for every tag, parameter or not.
    editor.controlBeginEdit(&control);
    editor.controlEndEdit(&control);

    const auto expectedSets = GetParam().sentAsParameter
                                  ? std::vector<std::pair<std::int32_t, double>>{{GetParam().tag, 0.75}}
                                  : std::vector<std::pair<std::int32_t, double>>{};
    EXPECT_EQ(editor.fake().sets, expectedSets);
    EXPECT_EQ(editor.fake().texts, GetParam().texts);
    const std::string tag = std::to_string(GetParam().tag);
    EXPECT_EQ(editor.fake().edits, (std::vector<std::string>{"begin " + tag, "end " + tag}));
}

// Both ends of the parameter range are sent as parameters. A tag just below it, a status value,
// the preset menu and the about, copy and paste tags are not; the copy tag sends one text message
// to the plug-in instead.
INSTANTIATE_TEST_SUITE_P(
    Tags, EditorControlTag,
    testing::Values(TagCase{{"FirstParameter"}, parameterId(ParamTarget), true, {}},
                    TagCase{{"LastParameter"}, parameterId(ParamSurroundChannelOrder), true, {}},
                    TagCase{{"BelowTheParameters"}, kValueIndexBase - 1, false, {}},
                    TagCase{{"StatusValue"}, kValueIndexBase + 13, false, {}},
                    TagCase{{"PresetMenu"}, kPresetMenuTag, false, {}},
                    TagCase{{"AboutButton"}, kAboutButtonTag, false, {}},
                    TagCase{{"AboutBox"}, kAboutBoxTag, false, {}},
                    TagCase{{"Copy"}, kCopyStateTag, false, {"GtPlginState2GUIClipboard"}},
                    TagCase{{"Paste"}, kPasteStateTag, false, {}}),
    mivotest::CaseName());

// ---- Parameter mapping ----

TEST(EditorMapping, GoesThroughTheDescriptorsOnceTheProductSetsThem)
{
    TestEditor editor;
    const std::int32_t target = parameterId(ParamTarget);
    // Before takeParamInfo, both conversions hand the value back unchanged.
    EXPECT_EQ(editor.normalisedToPlain(target, 0.5), 0.5) << "no parameter info yet";
    EXPECT_EQ(editor.plainToNormalised(target, -20.0), -20.0);

    editor.takeParamInfo(std::make_unique<CSRVMivoParamInfo>());
    // "Target" runs from -32 to -12 LUFS.
    EXPECT_DOUBLE_EQ(editor.normalisedToPlain(target, 0.0), -32.0);
    EXPECT_DOUBLE_EQ(editor.normalisedToPlain(target, 1.0), -12.0);
    EXPECT_DOUBLE_EQ(editor.plainToNormalised(target, -12.0), 1.0);
    // A round trip through the descriptor gives -23 back within double precision.
    EXPECT_DOUBLE_EQ(editor.normalisedToPlain(target, editor.plainToNormalised(target, -23.0)), -23.0);
    EXPECT_EQ(editor.normalisedToPlain(kValueIndexBase + 20, 0.5), 0.5) << "a status value has no descriptor";
}

// ---- Open and close ----

TEST(EditorLifecycle, OpenRunsTheTimerAndCloseStopsIt)
{
    OffscreenWindow window;
    TestEditor editor(&window.getTimers());
    EXPECT_FALSE(editor.isOpen());
    ERect* rect = nullptr;
    // getRect points at the editor's own rectangle, even before open.
    EXPECT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect, &editor.getEditorRect());

    EXPECT_TRUE(editor.open(window.getHandle()));
    EXPECT_TRUE(editor.isOpen());
    EXPECT_TRUE(editor.getEditorTimer().isRunning());
    // 250 ms at the 100 ms period brings ticks at 100 and 200: two idles.
    window.advanceClock(250);
    EXPECT_EQ(editor.idles, 2);

    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_FALSE(editor.getEditorTimer().isRunning());
    // close takes the timer out of the window's service, so a further 250 ms adds no idle.
    EXPECT_EQ(window.getTimers().size(), 0u);
    window.advanceClock(250);
    EXPECT_EQ(editor.idles, 2);
}

} // namespace
