// The product's AAX editor in the fake host: opened on an offscreen window through the host's view
// container, used by injected clicks and keys, and told of host parameter changes and highlights.

#include "EditorAAXTestSupport.h"
#include "NamedCase.h"

#include "AAX_COptionMenu.h"
#include "AAX_CSlider.h"
#include "CSRV_AAX_Control.h"
#include "EditorCommandTags.h"
#include "HostModifiers.h"
#include "ParentKeyCode.h"
#include "ProductParameters.h"

#include "COptionMenu.h"
#include "VstKeyCode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using fakeaax::ParameterMouseCall;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using namespace mivokit;

constexpr std::int32_t kTargetTag = 1; // par1, the Target slider
constexpr int kEbuR128Normal = 3;      // the fourth factory preset

using AaxEditor = aaxtest::AaxEditorFixture;

// How often the instance asked the host for `operation` ("PostTouchRequest") of parameter `id`.
int editRequests(const fakeaax::HostedEffect& host, const std::string& operation, const std::string& id)
{
    // A call counts only if its arguments are exactly the quoted identifier. For example,
    // "\"par1\"" matches par1 but not par10.
    int count = 0;
    for (const fakeaax::HostCall& call : host.log().calls()) {
        count += call.operation == operation && call.arguments == "\"" + id + "\"" ? 1 : 0;
    }
    return count;
}

TEST_F(AaxEditor, OpensAFrameOfTheEditorsSizeInTheContainersWindowAndLinksTheParameterControls)
{
    ASSERT_NE(editorObject().GetOpenFrame(), nullptr);
    EXPECT_EQ(editorObject().GetOpenFrame(), editor().getFrame());
    EXPECT_EQ(editorObject().GetOpenFrame()->getViewContainer(), &container);
    // The container reports the editor's size as 454 by 375, the same as the frame's rectangle
    // below.
    const mivoaax::ViewSize size = editorHost->size();
    EXPECT_EQ(size.width, 454.0f);
    EXPECT_EQ(size.height, 375.0f);
    EXPECT_EQ(editor().getFrame()->getViewSize(), CRect(0, 0, 454, 375));

    // The Target slider is a host-aware control, bound to par1 and to this fixture's container.
    auto* target = control<CSRV_AAX_Control>(kTargetTag);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->GetParameterID(), "par1");
    EXPECT_EQ(target->GetViewContainer(), &container);
    // The preset menu is the kit's own menu: a command, never offered to the host.
    ASSERT_NE(control(kPresetMenuTag), nullptr);
    // dynamic_cast gives null, so the preset menu carries no parameter identifier.
    EXPECT_EQ(control<CSRV_AAX_Control>(kPresetMenuTag), nullptr);
}

TEST_F(AaxEditor, AContainerWithoutAWindowOpensNoFrame)
{
    // A container of type None. The same offscreen window handle is passed, but no frame is
    // opened.
    fakeaax::FakeViewContainer empty(mivoaax::ViewContainerType::None, window.getHandle());
    fakeaax::HostedEditor second(fakeaax::makeInstance<CSRVMivoEditorAAX>(), effectHost.effect(), empty);
    // Opening without a window still succeeds. It only leaves the open frame null.
    EXPECT_EQ(second.open(), mivoaax::kSuccess);
    EXPECT_EQ(static_cast<CSRVMivoEditorAAX&>(second.gui()).GetOpenFrame(), nullptr);
}

TEST_F(AaxEditor, ChoosingAPresetByClicksLoadsItPushesTheEightValuesAndNamesIt)
{
    // Idle first, so reads and requests from the first idle do not count as the preset's.
    editorHost->wake();
    const std::size_t requestsBefore = effectHost.requests().size();
    const int touchesBefore = effectHost.log().count("PostTouchRequest");

    auto* menu = control<COptionMenu>(kPresetMenuTag);
    ASSERT_NE(menu, nullptr);
    // Clicks are given in frame coordinates. The click opens the popup, and the second click hits
    // the fourth entry.
    platform().click(centreOf(*menu));
    ASSERT_TRUE(platform().isPopupOpen());
    platform().popupClick(menu->getPopupEntryRect(kEbuR128Normal).getCenter());

    CSRVMivoPlugInDSP& dsp = *plugIn().GetMivoDSPObject();
    EXPECT_EQ(dsp.GetSelectedPresetNumber(), kEbuR128Normal);
    EXPECT_EQ(dsp.GetCurrentPresetName(), dsp.GetFactoryPresetNames()[kEbuR128Normal]);
    std::vector<std::string> pushed;
    // Only the requests made after the baseline count, which are those pushed by loading the
    // preset.
    for (std::size_t i = requestsBefore; i < effectHost.requests().size(); ++i) {
        pushed.push_back(effectHost.requests()[i].id);
    }
    EXPECT_THAT(pushed, ElementsAre("par1", "par2", "par3", "par4", "par5", "par6", "par7", "par8"));
    // The menu's gesture is the editor's own: the host is asked to touch nothing.
    EXPECT_EQ(effectHost.log().count("PostTouchRequest"), touchesBefore);
    // This checks the total count, not only the calls since the baseline: no release was ever
    // requested.
    EXPECT_EQ(effectHost.log().count("PostReleaseRequest"), 0);

    // The host's answers reach the DSP object, and the host tells the editor of each change; the
    // slider shows the preset's Target on the next idle.
    effectHost.pump();
    // The host's change notices only mark the parameters. The values are read on the next idle.
    for (const std::string& id : pushed) {
        editorObject().ParameterUpdated(id.c_str());
    }
    editorHost->wake();
    // After the idle, the slider shows the same normalized value the DSP object holds for tag 1.
    EXPECT_FLOAT_EQ(control(kTargetTag)->getValueNormalized(), dsp.GetParameter(kTargetTag));
}

TEST_F(AaxEditor, DraggingTheTargetSliderTouchesSetsAndReleasesParOne)
{
    editorHost->wake();
    auto* target = control(kTargetTag);
    const CRect area = target->getViewSize();
    // Start and end are 70 points apart on one row inside the slider, turned into frame
    // coordinates for the platform events.
    const CPoint start = target->localToFrame(CPoint(area.left + 10, area.top + 5));
    const CPoint end = target->localToFrame(CPoint(area.left + 80, area.top + 5));
    platform().mouseDown(start);
    // The move carries kLButton, so it is offered to the host as a drag.
    platform().mouseMoved(end, kLButton);
    platform().mouseUp(end);

    // The container saw one down, one drag and one up for par1, with no host modifiers.
    EXPECT_THAT(container.calls, ElementsAre(ParameterMouseCall{"down", "par1", 0}, ParameterMouseCall{"drag", "par1", 0},
                                             ParameterMouseCall{"up", "par1", 0}));
    // The whole gesture asks for exactly one touch and one release.
    EXPECT_EQ(editRequests(effectHost, "PostTouchRequest", "par1"), 1);
    EXPECT_EQ(editRequests(effectHost, "PostReleaseRequest", "par1"), 1);
    // The drag left a value set for par1 among the pending requests.
    ASSERT_FALSE(effectHost.pendingRequests().empty());
    EXPECT_EQ(effectHost.pendingRequests().back().id, "par1");
    // The slider's edit is closed after the release.
    EXPECT_FALSE(target->isEditing());
}

TEST_F(AaxEditor, ParameterUpdatedMarksParameterIndicesOnly)
{
    editorHost->wake(); // the first idle reads every value
    // Cleared so that only reads caused by the notices below are counted.
    plugIn().reads.clear();
    // Max Reduction's slider, moved by the host away from where it stands.
    const float hostValue = control(3)->getValueNormalized() < 0.5f ? 0.75f : 0.25f;
    // From now on the effect answers par3 reads with this value.
    plugIn().hostValue = std::pair{std::string("par3"), hostValue};

    // The bypass, an unknown and an empty identifier each succeed, but the following idle reads
    // nothing.
    EXPECT_EQ(editorObject().ParameterUpdated("MasterBypassID"), mivoaax::kSuccess);
    EXPECT_EQ(editorObject().ParameterUpdated("par99"), mivoaax::kSuccess);
    EXPECT_EQ(editorObject().ParameterUpdated(""), mivoaax::kSuccess);
    editorHost->wake();
    EXPECT_THAT(plugIn().reads, IsEmpty());

    EXPECT_EQ(editorObject().ParameterUpdated("par3"), mivoaax::kSuccess);
    // ParameterUpdated only marks par3. The slider keeps its old value until the idle.
    EXPECT_NE(control(3)->getValueNormalized(), hostValue) << "nothing is read before the idle";
    editorHost->wake();
    // Exactly one read, of par3 alone.
    EXPECT_EQ(plugIn().reads, (std::map<std::string, int>{{"par3", 1}}));
    // The idle read returned the host's value, so the slider now shows it.
    EXPECT_FLOAT_EQ(control(3)->getValueNormalized(), hostValue);
}

TEST_F(AaxEditor, AHighlightRequestReachesOnlyAnAaxControl)
{
    auto* target = control<CSRV_AAX_Control>(kTargetTag);
    // par1's slider takes the highlight and colour 3.
    EXPECT_EQ(editorObject().SetControlHighlightInfo("par1", true, 3), mivoaax::kSuccess);
    EXPECT_TRUE(target->IsHighlighted());
    EXPECT_EQ(target->GetHighlightColour(), 3);

    // The analysis lamp (a status value) is no AAX control; the bypass and unknown identifiers
    // name no control at all. Each request is ignored.
    ASSERT_NE(control(17), nullptr);
    // Tag 17 is a control, but not a host-aware one.
    ASSERT_EQ(control<CSRV_AAX_Control>(17), nullptr);
    // Each request succeeds. The later check shows none of them cleared or recoloured par1's
    // highlight.
    for (const char* id : {"par17", "MasterBypassID", "par99", ""}) {
        EXPECT_EQ(editorObject().SetControlHighlightInfo(id, false, 5), mivoaax::kSuccess) << id;
    }
    EXPECT_TRUE(target->IsHighlighted());
    EXPECT_EQ(target->GetHighlightColour(), 3);
}

TEST_F(AaxEditor, DeleteViewContainerDetachesAndClosesAndTheObjectCanOpenAgain)
{
    // The effect's editor sink points at the open editor.
    CSRVAAXPlugEditorMessage& sink = static_cast<CSRVAAXPlugEditorMessage&>(*plugIn().GetEditorSink());
    EXPECT_EQ(sink.GetEditor(), &editor());
    // Closing clears the sink, removes the platform frame and the open frame, and detaches the
    // container from the controls.
    EXPECT_EQ(editorHost->close(), mivoaax::kSuccess);
    EXPECT_EQ(sink.GetEditor(), nullptr);
    EXPECT_EQ(window.getPlatformFrame(), nullptr);
    EXPECT_EQ(editorObject().GetOpenFrame(), nullptr);
    EXPECT_EQ(control<CSRV_AAX_Control>(kTargetTag)->GetViewContainer(), nullptr);

    // Reopening the same object attaches it to the sink again and binds the controls to their
    // identifiers again.
    EXPECT_EQ(editorHost->open(), mivoaax::kSuccess);
    EXPECT_EQ(sink.GetEditor(), &editor());
    EXPECT_NE(window.getPlatformFrame(), nullptr);
    EXPECT_STREQ(control<CSRV_AAX_Control>(kTargetTag)->GetParameterID(), "par1");

    // Released while open: the editor object detaches itself.
    editorHost.reset();
    // Releasing the open editor object also clears the sink and the frame.
    EXPECT_EQ(sink.GetEditor(), nullptr);
    EXPECT_EQ(window.getPlatformFrame(), nullptr);
}

TEST_F(AaxEditor, AnEditorObjectReleasedWithoutAFrameLeavesNoEditorInTheSink)
{
    // A second editor object of the same effect, made and released inside the inner scope.
    CSRVAAXPlugEditorMessage& sink = static_cast<CSRVAAXPlugEditorMessage&>(*plugIn().GetEditorSink());
    {
        // A host that makes the view's contents and lets the object go without a window or
        // Uninitialize.
        fakeaax::InstanceReference second = fakeaax::makeInstance<CSRVMivoEditorAAX>();
        auto* gui = static_cast<mivoaax::IEffectGUI*>(second.get());
        // Initialize gets only the effect. No view container or other argument is given.
        ASSERT_EQ(gui->Initialize(nullptr, &effectHost.effect(), nullptr), mivoaax::kSuccess);
        // Making the view contents alone attaches the new editor to the sink, with no frame.
        ASSERT_EQ(gui->CreateViewContents(), mivoaax::kSuccess);
        EXPECT_EQ(sink.GetEditor(), &static_cast<CSRVMivoEditorAAX*>(gui)->GetEditor());
    }
    // Leaving the scope released the object, and the sink no longer holds its editor.
    EXPECT_EQ(sink.GetEditor(), nullptr);
    sink.SendText("DSP2GUIStringDPN"); // reached the deleted editor before the mend (AddressSanitizer)
}

// ---- Mouse events on the host-aware controls ----

// Stands between a control and the editor: records the buttons of each modifier click the kit
// control offers its listener (and leaves it), passes everything else on.
class ModifierClickSpy : public IControlListener {
public:
    // Wraps the control's own listener so that every call except modifier clicks still reaches the
    // editor.
    explicit ModifierClickSpy(IControlListener* editor) : editor_(editor) {}
    void valueChanged(CControl* control) override { editor_->valueChanged(control); }
    std::int32_t controlModifierClicked(CControl*, CButtonState buttons) override
    {
        // The clicks are recorded and not forwarded, so the editor never sees them. The spy
        // answers 0.
        clicks.push_back(buttons.getBits());
        return 0;
    }
    void controlBeginEdit(CControl* control) override { editor_->controlBeginEdit(control); }
    void controlEndEdit(CControl* control) override { editor_->controlEndEdit(control); }

    std::vector<std::int32_t> clicks;

private:
    IControlListener* editor_;
};

enum class MouseAction { Down, Moved, Up };
enum class Target { Slider, ParameterMenu, PresetMenu };

// One mouse event on one kind of control. Lists the host's mouse calls with the identifier left
// empty, and what the control returns.
struct MouseCase : mivotest::NamedCase {
    Target target;
    MouseAction action;
    // Kit button and modifier bits passed to the event.
    std::int32_t buttons;
    std::uint32_t hostHeld;     // what GetModifiers reports
    mivoaax::Result hostAnswer; // kSuccess: the host takes the event
    // Host mouse calls as {kind, identifier, host modifiers}. The test fills in the identifier.
    std::vector<ParameterMouseCall> hostCalls;
    // What the control's event handler must return.
    MouseEventResult result;
    std::vector<std::int32_t> kitModifierClicks; // the buttons the kit control offered its listener
    bool locked = false; // the control takes no mouse input (the settings are locked during a pass)
};

class AaxEditorMouse : public aaxtest::AaxEditorFixture, public testing::WithParamInterface<MouseCase> {
protected:
    // The first option menu of a parameter (a host-aware control with an identifier).
    CControl* parameterMenu()
    {
        // Scans tags 1 to 8 and returns the first option menu that has a parameter identifier, or
        // null if none has.
        for (std::int32_t tag = 1; tag <= 8; ++tag) {
            auto* menu = control<AAX_COptionMenu>(tag);
            if (menu != nullptr && menu->GetParameterID() != nullptr) {
                return menu;
            }
        }
        return nullptr;
    }
};

TEST_P(AaxEditorMouse, GoesToTheHostFirstWithItsModifiers)
{
    const MouseCase& c = GetParam();
    // Picks the control the event goes to.
    CControl* target = c.target == Target::Slider          ? control(kTargetTag)
                       : c.target == Target::PresetMenu    ? control(kPresetMenuTag)
                                                           : parameterMenu();
    ASSERT_NE(target, nullptr);
    // The slider is par1. The others are "par" plus their tag. The preset menu's cases expect no
    // host calls, so its identifier is never compared.
    const std::string id = c.target == Target::Slider ? "par1" : "par" + std::to_string(target->getTag());
    IControlListener* const listener = target->getListener();
    ModifierClickSpy spy(listener);
    // The spy is only in place for the one event below. The original listener is restored right
    // after it.
    target->setListener(&spy);
    // What the container reports as held modifiers, and how it answers the offered mouse event.
    container.heldModifiers = c.hostHeld;
    container.mouseAnswer = c.hostAnswer;
    // A locked case disables mouse input on the control before the event.
    target->setMouseEnabled(!c.locked);

    const CPoint where = target->getViewSize().getCenter();
    const MouseEventResult result = c.action == MouseAction::Down    ? target->onMouseDown(where, c.buttons)
                                    : c.action == MouseAction::Moved ? target->onMouseMoved(where, c.buttons)
                                                                     : target->onMouseUp(where, c.buttons);
    target->setListener(listener);

    // Each expected host call gets the target's identifier filled in.
    std::vector<ParameterMouseCall> expected = c.hostCalls;
    for (ParameterMouseCall& call : expected) {
        call.id = id;
    }
    EXPECT_EQ(container.calls, expected);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(spy.clicks, c.kitModifierClicks);
    // When a parameter menu pops up, its last button state must hold kRButton. In
    // MenuRightClickRefusedPopsUpWithRButton, no kit button was pressed and the host held 16,
    // which maps to kRButton.
    if (auto* menu = dynamic_cast<AAX_COptionMenu*>(target); menu != nullptr && c.result == kMouseDownHandledNoMoveOrUp) {
        EXPECT_TRUE(menu->getLastButtonState().has(kRButton));
    }
}

constexpr mivoaax::Result kTaken = mivoaax::kSuccess;
constexpr mivoaax::Result kRefused = -1;

// Worked mappings: kShift, kApple and kAlt reach the host as 1 | 2 | 4 = 7. Host-held 8 arrives at
// the kit as kControl. A kit kControl with host-held 1 gives the host 1 | 8 = 9 and offers the kit
// kLButton | kControl | kShift.
INSTANTIATE_TEST_SUITE_P(
    Cases, AaxEditorMouse,
    testing::Values(
        MouseCase{{"RightClickTakenByTheHost"}, Target::Slider, MouseAction::Down, kRButton, 0, kTaken,
                  {{"down", "", 16}}, kMouseEventHandled, {}},
        MouseCase{{"RightClickRefusedReachesTheSliderWithRButton"}, Target::Slider, MouseAction::Down, kRButton, 0,
                  kRefused, {{"down", "", 16}}, kMouseEventNotHandled, {kRButton}},
        MouseCase{{"HostOnlyControlArrivesAsKControl"}, Target::Slider, MouseAction::Down, kLButton, 8, kRefused,
                  {{"down", "", 8}}, kMouseDownHandledNoMoveOrUp, {kLButton | kControl}},
        MouseCase{{"ShiftCommandAltMapToHostBits"}, Target::Slider, MouseAction::Down, kLButton | kShift | kApple | kAlt,
                  0, kTaken, {{"down", "", 1 | 2 | 4}}, kMouseEventHandled, {}},
        MouseCase{{"HostOnlyShiftAndKitControlCombine"}, Target::Slider, MouseAction::Down, kLButton | kControl, 1,
                  kRefused, {{"down", "", 1 | 8}}, kMouseEventHandled, {kLButton | kControl | kShift}},
        MouseCase{{"DragWithoutLeftButtonNeverOffered"}, Target::Slider, MouseAction::Moved, 0, 0, kTaken, {},
                  kMouseEventNotHandled, {}},
        MouseCase{{"RightButtonDragNeverOffered"}, Target::Slider, MouseAction::Moved, kRButton, 16, kTaken, {},
                  kMouseEventNotHandled, {}},
        MouseCase{{"LeftDragTakenByTheHost"}, Target::Slider, MouseAction::Moved, kLButton, 0, kTaken,
                  {{"drag", "", 0}}, kMouseEventHandled, {}},
        MouseCase{{"ReleaseOutsideAnEditIsHandled"}, Target::Slider, MouseAction::Up, kLButton, 0, kRefused,
                  {{"up", "", 0}}, kMouseEventHandled, {}},
        MouseCase{{"MenuRightClickRefusedPopsUpWithRButton"}, Target::ParameterMenu, MouseAction::Down, 0, 16,
                  kRefused, {{"down", "", 16}}, kMouseDownHandledNoMoveOrUp, {}},
        MouseCase{{"MenuClickTakenByTheHost"}, Target::ParameterMenu, MouseAction::Down, kLButton, 0, kTaken,
                  {{"down", "", 0}}, kMouseEventHandled, {}},
        MouseCase{{"MenuPressWithoutButtonStaysUnhandled"}, Target::ParameterMenu, MouseAction::Down, 0, 0, kRefused,
                  {{"down", "", 0}}, kMouseEventNotHandled, {}},
        MouseCase{{"MenuRefusedDragIsNotImplemented"}, Target::ParameterMenu, MouseAction::Moved, kLButton, 0,
                  kRefused, {{"drag", "", 0}}, kMouseEventNotImplemented, {}},
        MouseCase{{"MenuReleaseOutsideAnEditIsHandled"}, Target::ParameterMenu, MouseAction::Up, 0, 0, kTaken,
                  {{"up", "", 0}}, kMouseEventHandled, {}},
        MouseCase{{"CommandMenuGoesStraightToTheKit"}, Target::PresetMenu, MouseAction::Down, kLButton, 0, kTaken, {},
                  kMouseDownHandledNoMoveOrUp, {}},
        // A drag going on when the settings lock: the host would set the parameter from it.
        MouseCase{{"LockedSliderDragNeverOffered"}, Target::Slider, MouseAction::Moved, kLButton, 0, kTaken, {},
                  kMouseEventNotHandled, {}, true},
        MouseCase{{"LockedMenuDragNeverOffered"}, Target::ParameterMenu, MouseAction::Moved, kLButton, 0, kTaken, {},
                  kMouseEventNotImplemented, {}, true}),
    mivotest::CaseName());

TEST_F(AaxEditor, ASliderDragEndsWhenTheHostTakesTheRelease)
{
    auto* target = control<AAX_CSlider>(kTargetTag);
    const CPoint where = target->getViewSize().getCenter();
    // The host refuses the press, so the slider begins its own edit.
    container.mouseAnswer = kRefused;
    ASSERT_EQ(target->onMouseDown(where, kLButton), kMouseEventHandled);
    ASSERT_TRUE(target->isEditing());
    // The host now takes the release.
    container.mouseAnswer = kTaken;
    EXPECT_EQ(target->onMouseUp(where, kLButton), kMouseEventHandled);
    EXPECT_FALSE(target->isEditing()) << "an edit left open keeps the host's touch";
    // Only the release request for par1 is counted here.
    EXPECT_EQ(editRequests(effectHost, "PostReleaseRequest", "par1"), 1);
}

TEST(AaxEditorModifiers, MapBothWays)
{
    struct Pair {
        std::int32_t kit;
        std::uint32_t host;
    };
    // Each kit bit maps to one host bit and back: shift 1, apple 2, alt 4, control 8, right button
    // 16.
    for (const Pair& p : {Pair{kShift, 1}, Pair{kApple, 2}, Pair{kAlt, 4}, Pair{kControl, 8}, Pair{kRButton, 16}}) {
        EXPECT_EQ(aaxeditor::hostModifiersOf(p.kit), p.host) << p.kit;
        EXPECT_EQ(aaxeditor::kitBitsOf(p.host), p.kit) << p.host;
    }
    // Buttons other than the right one, double clicks, and host bits outside the five map to
    // nothing.
    EXPECT_EQ(aaxeditor::hostModifiersOf(kLButton | kMButton | kDoubleClick | kButton4), 0u);
    EXPECT_EQ(aaxeditor::kitBitsOf(32 | 64 | 0x80000000u), 0);
    // Combined bits map bit by bit, and kLButton adds nothing: 1 + 8 + 16 = 25.
    EXPECT_EQ(aaxeditor::hostModifiersOf(kShift | kControl | kRButton | kLButton), 1u | 8u | 16u);
}

// ---- Keys ----

struct KeyCase : mivotest::NamedCase {
    // The key pressed in the editor.
    VstKeyCode key;
    // The Windows code windowsKeyCodeOf must give for that key.
    std::uint32_t windowsCode;
    // The key the window must receive. An empty value is expected where the key has no mapped
    // code.
    VstKeyCode posted; // what reaches the parent window
};

class AaxEditorKeys : public aaxtest::AaxEditorFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(AaxEditorKeys, AnUnhandledKeyReachesTheWindowWithItsMappedCode)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(aaxeditor::windowsKeyCodeOf(c.key), c.windowsCode);
    // The editor takes the key and posts exactly one key to its window.
    EXPECT_EQ(platform().keyDown(c.key), kKeyHandled);
    ASSERT_EQ(window.getPostedKeys().size(), 1u);
    EXPECT_EQ(window.getPostedKeys().front(), c.posted);
    // The posted key maps back to the same code, except for equals. Equals is posted as the
    // character '9', whose code is 0.
    EXPECT_EQ(aaxeditor::windowsKeyCodeOf(window.getPostedKeys().front()), c.windowsCode == 57 ? 0u : c.windowsCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AaxEditorKeys,
    testing::Values(KeyCase{{"LetterArrivesWithZero"}, {'a', 0, 0}, 0, {}},
                    KeyCase{{"DigitArrivesWithZero"}, {'7', 0, MODIFIER_SHIFT}, 0, {}},
                    KeyCase{{"EqualsGives57"}, {0, VKEY_EQUALS, 0}, 57, {'9', 0, 0}},
                    KeyCase{{"NextGivesZero"}, {0, VKEY_NEXT, 0}, 0, {}},
                    KeyCase{{"EnterGivesZero"}, {0, VKEY_ENTER, 0}, 0, {}},
                    KeyCase{{"ReturnGives13"}, {0, VKEY_RETURN, 0}, 13, {0, VKEY_RETURN, 0}},
                    KeyCase{{"EscapeGives27"}, {0, VKEY_ESCAPE, 0}, 27, {0, VKEY_ESCAPE, 0}},
                    KeyCase{{"PageDownGives34"}, {0, VKEY_PAGEDOWN, 0}, 34, {0, VKEY_PAGEDOWN, 0}},
                    KeyCase{{"Numpad9Gives105"}, {0, VKEY_NUMPAD9, 0}, 105, {0, VKEY_NUMPAD9, 0}},
                    KeyCase{{"F12Gives123"}, {0, VKEY_F12, MODIFIER_CONTROL}, 123, {0, VKEY_F12, 0}},
                    KeyCase{{"ScrollLockGives145"}, {0, VKEY_SCROLL, 0}, 145, {0, VKEY_SCROLL, 0}},
                    KeyCase{{"AltGives18"}, {0, VKEY_ALT, 0}, 18, {0, VKEY_ALT, 0}}),
    mivotest::CaseName());

// Checks the mapping for every virtual key in the table, then the numpad and function-key runs.
TEST(AaxEditorKeyCodes, EveryVirtualKeyHasItsWindowsCode)
{
    const std::vector<std::pair<VstVirtualKey, std::uint32_t>> expected{
        {VKEY_BACK, 8},       {VKEY_TAB, 9},        {VKEY_CLEAR, 12},     {VKEY_RETURN, 13},  {VKEY_PAUSE, 19},
        {VKEY_ESCAPE, 27},    {VKEY_SPACE, 32},     {VKEY_NEXT, 0},       {VKEY_END, 35},     {VKEY_HOME, 36},
        {VKEY_LEFT, 37},      {VKEY_UP, 38},        {VKEY_RIGHT, 39},     {VKEY_DOWN, 40},    {VKEY_PAGEUP, 33},
        {VKEY_PAGEDOWN, 34},  {VKEY_SELECT, 41},    {VKEY_PRINT, 42},     {VKEY_ENTER, 0},    {VKEY_SNAPSHOT, 44},
        {VKEY_INSERT, 45},    {VKEY_DELETE, 46},    {VKEY_HELP, 47},      {VKEY_NUMPAD0, 96}, {VKEY_MULTIPLY, 106},
        {VKEY_ADD, 107},      {VKEY_SEPARATOR, 108}, {VKEY_SUBTRACT, 109}, {VKEY_DECIMAL, 110}, {VKEY_DIVIDE, 111},
        {VKEY_F1, 112},       {VKEY_NUMLOCK, 144},  {VKEY_SCROLL, 145},   {VKEY_SHIFT, 16},   {VKEY_CONTROL, 17},
        {VKEY_ALT, 18},       {VKEY_EQUALS, 57},
    };
    for (const auto& [virt, code] : expected) {
        EXPECT_EQ(aaxeditor::windowsKeyCodeOf(VstKeyCode{0, virt, 0}), code) << int(virt);
    }
    // VKEY_NUMPAD0 to VKEY_NUMPAD9 run in sequence to codes 96 to 105.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(aaxeditor::windowsKeyCodeOf(VstKeyCode{0, static_cast<std::uint8_t>(VKEY_NUMPAD0 + i), 0}),
                  96u + i);
    }
    // VKEY_F1 to VKEY_F12 run in sequence to codes 112 to 123.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(aaxeditor::windowsKeyCodeOf(VstKeyCode{0, static_cast<std::uint8_t>(VKEY_F1 + i), 0}), 112u + i);
    }
}

} // namespace
