// Input into a kit frame inside another client's window, as the X server delivers it from xdotool:
// pointer buttons, modifiers, the wheel and double clicks as the kit's button states; keys left to
// the host's window while the frame takes none, and handed to it when the frame takes keys but no
// view uses one.

#include "CDrawContext.h"
#include "CView.h"
#include "NamedCase.h"
#include "TwoConnectionFixture.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

using guidemo::DemoEditor;
using mivokit::CButtonState;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::MouseEventResult;
using mivokit::VstKeyCode;

namespace {

// Writes down the pointer input it gets: presses, releases, wheel steps, and moves while a button
// is held, each with its point (frame coordinates) and button-state bits.
class RecordingView final : public mivokit::CView {
public:
    explicit RecordingView(const CRect& size) : CView(size) {}

    void draw(mivokit::CDrawContext& context) override
    {
        context.setFillColor(mivokit::CColor(90, 20, 20));
        context.drawRect(getViewSize(), mivokit::DrawStyle::Filled);
        setDirty(false);
    }
    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override
    {
        record("down", where, buttons);
        return mivokit::kMouseEventHandled;
    }
    MouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons) override
    {
        record("up", where, buttons);
        return mivokit::kMouseEventHandled;
    }
    MouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons) override
    {
        if (buttons.getButtons() != 0) {
            record("move", where, buttons);
        }
        return mivokit::kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "wheel %+g", static_cast<double>(distance));
        record(text, where, buttons);
        return true;
    }

    std::vector<std::string> log;

private:
    void record(const std::string& what, const CPoint& where, const CButtonState& buttons)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%s %g,%g 0x%x", what.c_str(), where.x, where.y,
                      static_cast<unsigned>(buttons.getBits()));
        log.emplace_back(text);
    }
};

constexpr CRect kPad(250, 70, 350, 110);

struct PointerCase : mivotest::NamedCase {
    std::vector<std::string> commands; // xdotool commands, with the pointer at (300, 90)
    std::vector<std::string> expected;
};

class PointerInput : public guitest::TwoConnections, public testing::WithParamInterface<PointerCase> {};

TEST_P(PointerInput, ArrivesWithTheButtonStateBits)
{
    auto* pad = new RecordingView(kPad);
    editor.getFrame().addView(pad);
    ASSERT_TRUE(at(frame().getWindow(), 300, 90, GetParam().commands));
    const std::size_t count = GetParam().expected.size();
    EXPECT_TRUE(pumpUntil([&] { return pad->log.size() >= count; }));
    settle();
    EXPECT_EQ(pad->log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PointerInput,
    testing::Values(
        PointerCase{{"LeftClick"}, {"click", "1"}, {"down 300,90 0x1", "up 300,90 0x1"}},
        PointerCase{{"RightClickWithShift"},
                    {"keydown", "shift", "click", "3", "keyup", "shift"},
                    {"down 300,90 0x18", "up 300,90 0x18"}},
        PointerCase{{"MiddleClickWithControl"},
                    {"keydown", "ctrl", "click", "2", "keyup", "ctrl"},
                    {"down 300,90 0x22", "up 300,90 0x22"}},
        PointerCase{{"LeftClickWithAlt"}, {"keydown", "alt", "click", "1", "keyup", "alt"}, {"down 300,90 0x41", "up 300,90 0x41"}},
        PointerCase{{"DoubleClick"},
                    {"click", "--repeat", "2", "--delay", "60", "1"},
                    {"down 300,90 0x1", "up 300,90 0x1", "down 300,90 0x5", "up 300,90 0x1"}},
        PointerCase{{"DragWithTheLeftButton"},
                    {"mousedown", "1", "mousemove_relative", "--", "10", "5", "mouseup", "1"},
                    {"down 300,90 0x1", "move 310,95 0x1", "up 310,95 0x1"}},
        PointerCase{{"WheelAwayFromTheUser"}, {"click", "4"}, {"wheel +1 300,90 0x0"}},
        PointerCase{{"WheelTowardsTheUserWithShift"},
                    {"keydown", "shift", "click", "5", "keyup", "shift"},
                    {"wheel -1 300,90 0x10"}}),
    mivotest::CaseName());

using guitest::TwoConnections;

TEST_F(TwoConnections, AClickOnTheSliderSetsItsValueAndTheWindowShowsIt)
{
    const CRect& slider = DemoEditor::kSliderRect;
    const int x = static_cast<int>(slider.left + 0.75 * slider.getWidth()); // 160
    ASSERT_TRUE(clickAt(frame().getWindow(), x, 20));
    EXPECT_TRUE(pumpUntil([&] { return !editor.getChanges().empty(); }));
    EXPECT_FLOAT_EQ(editor.getSlider().getValue(), 0.75f);

    const mivokit::CairoSurfacePtr shot = image(host.getMainWindow());
    ASSERT_NE(shot, nullptr);
    const pixelprobe::PngOnFailure keep(shot.get());
    const int y = guidemo::DemoHost::kStripHeight + 20;
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x - 2, y, guitest::rgba(DemoEditor::kSliderValue), 0));
    EXPECT_TRUE(pixelprobe::pixelNear(shot.get(), x + 2, y, guitest::rgba(DemoEditor::kSliderBack), 0));
}

// Takes the key 'k' when it has the focus, and writes down every key it sees.
class KeyTaker final : public mivokit::CView {
public:
    KeyTaker() : CView(CRect(250, 70, 350, 110)) {}
    std::int32_t onKeyDown(const VstKeyCode& key) override
    {
        keys.push_back(key);
        return key.character == 'k' ? mivokit::kKeyHandled : mivokit::kKeyNotHandled;
    }
    std::vector<VstKeyCode> keys;
};

// Shift, Control and Alt come with the keys xdotool types with them; the cases look past them.
bool isModifierKey(const VstKeyCode& key)
{
    return key.virt == mivokit::VKEY_SHIFT || key.virt == mivokit::VKEY_CONTROL || key.virt == mivokit::VKEY_ALT;
}

std::vector<VstKeyCode> withoutModifierKeys(const std::vector<VstKeyCode>& keys)
{
    std::vector<VstKeyCode> left;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(left), [](const VstKeyCode& key) { return !isModifierKey(key); });
    return left;
}

// Puts `keysym` on a key code the server's map leaves empty, as on a keyboard with such a key, so
// that xdotool types it from the map instead of remapping a key for the one press. False when no
// key code is free.
bool putKeysymOnAKey(xcb_connection_t* c, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const mivokit::XcbReplyPtr<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr));
    if (!map) {
        return false;
    }
    const int perKey = map->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
    int freeKey = -1;
    for (int key = 0; key < count; ++key) {
        const xcb_keysym_t* row = keysyms + key * perKey;
        if (std::find(row, row + perKey, keysym) != row + perKey) {
            return true;
        }
        if (freeKey < 0 && std::all_of(row, row + perKey, [](xcb_keysym_t k) { return k == XCB_NO_SYMBOL; })) {
            freeKey = key;
        }
    }
    if (freeKey < 0) {
        return false;
    }
    std::vector<xcb_keysym_t> row(static_cast<std::size_t>(perKey), XCB_NO_SYMBOL);
    row[0] = keysym;
    xcb_change_keyboard_mapping(c, 1, static_cast<xcb_keycode_t>(setup->min_keycode + freeKey),
                                static_cast<std::uint8_t>(perKey), row.data());
    return true;
}

struct KeyCase : mivotest::NamedCase {
    bool frameTakesKeys;
    std::string key; // as xdotool names it
    std::optional<VstKeyCode> atTheHost;
    bool sentByTheFrame; // the host's key came as a key press the frame sent
    bool atTheView;
};

class Keys : public guitest::TwoConnections, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, ReachTheFrameOrTheHostsWindow)
{
    const KeyCase& c = GetParam();
    auto* taker = new KeyTaker;
    editor.getFrame().addView(taker);
    editor.getFrame().setFocusView(taker);
    editor.getFrame().setTakesKeys(c.frameTakesKeys);
    ASSERT_TRUE(putKeysymOnAKey(host.getConnection().get(), XK_EuroSign));
    settle();

    ASSERT_TRUE(at(frame().getWindow(), 300, 90, {"key", c.key}));
    std::vector<guidemo::DemoHost::Key> hostKeys;
    const auto collect = [&] {
        hostKeys.clear();
        std::copy_if(host.getKeys().begin(), host.getKeys().end(), std::back_inserter(hostKeys),
                     [](const guidemo::DemoHost::Key& key) { return !isModifierKey(key.key); });
    };
    EXPECT_TRUE(pumpUntil([&] {
        collect();
        return !hostKeys.empty() || !withoutModifierKeys(taker->keys).empty();
    }));
    settle();
    collect();
    if (c.atTheHost) {
        ASSERT_EQ(hostKeys.size(), 1u);
        EXPECT_TRUE(hostKeys[0].key == *c.atTheHost);
        EXPECT_EQ(hostKeys[0].sent, c.sentByTheFrame);
    } else {
        EXPECT_TRUE(hostKeys.empty());
    }
    EXPECT_EQ(withoutModifierKeys(taker->keys).size(), c.atTheView ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    testing::Values(
        KeyCase{{"EscapeGoesUpToTheHostWhenTheFrameTakesNoKeys"},
                false, "Escape", VstKeyCode{0, mivokit::VKEY_ESCAPE, 0}, false, false},
        KeyCase{{"ALetterGoesUpToTheHostWhenTheFrameTakesNoKeys"}, false, "k", VstKeyCode{'k', 0, 0}, false, false},
        KeyCase{{"EscapeNoViewTakesIsSentToTheHost"},
                true, "Escape", VstKeyCode{0, mivokit::VKEY_ESCAPE, 0}, true, true},
        KeyCase{{"ShiftF5NoViewTakesIsSentToTheHostWithShift"},
                true, "shift+F5", VstKeyCode{0, mivokit::VKEY_F5, mivokit::MODIFIER_SHIFT}, true, true},
        KeyCase{{"ACapitalNoViewTakesIsSentToTheHost"}, true, "shift+q", VstKeyCode{'Q', 0, mivokit::MODIFIER_SHIFT},
                true, true},
        KeyCase{{"AKeyTheFocusViewTakesStaysInTheFrame"}, true, "k", std::nullopt, false, true},
        // Keysyms beyond Latin-1 carry their characters both ways: read by the frame, and sent on.
        KeyCase{{"AEuroSignGoesUpToTheHostWhenTheFrameTakesNoKeys"}, false, "EuroSign", VstKeyCode{0x20ac, 0, 0},
                false, false},
        KeyCase{{"AEuroSignNoViewTakesIsSentToTheHost"}, true, "EuroSign", VstKeyCode{0x20ac, 0, 0}, true, true}),
    mivotest::CaseName());

} // namespace
