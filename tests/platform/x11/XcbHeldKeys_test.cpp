// A key held down before a window took keys: its server repeats (a release and a press with one
// time stamp) reach no view, a press after it was let go does; other keys pass as they come.

#include "XcbHeldKeys.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr xcb_keycode_t kReturn = 36;
constexpr xcb_keycode_t kEscape = 9;

struct KeyEvent
{
    bool press;
    xcb_keycode_t keycode;
    xcb_timestamp_t time;
};

struct HeldCase : mivotest::NamedCase
{
    std::vector<xcb_keycode_t> downAtStart;
    std::vector<KeyEvent> events;
    std::vector<bool> passed;  // per event
};

const HeldCase kHeldCases[] = {
    {{"RepeatsOfAKeyHeldFromBeforeAreDropped"},
     {kReturn},
     {{false, kReturn, 700}, {true, kReturn, 700}, {false, kReturn, 740}, {true, kReturn, 740}},
     {false, false, false, false}},
    {{"LetGoAndPressedAgainPasses"},
     {kReturn},
     {{false, kReturn, 700}, {true, kReturn, 700}, {false, kReturn, 900}, {true, kReturn, 1300}, {false, kReturn, 1400}},
     {false, false, false, true, true}},
    {{"APressWithoutARepeatPairAfterTheLastRepeatPasses"},
     {kReturn},
     {{false, kReturn, 700}, {true, kReturn, 700}, {true, kReturn, 760}},
     {false, false, true}},
    {{"OtherKeysPassWhileOneIsHeld"},
     {kReturn},
     {{true, kEscape, 500}, {false, kReturn, 510}, {true, kReturn, 510}, {false, kEscape, 520}},
     {true, false, false, true}},
    {{"NothingHeldEverythingPasses"},
     {},
     {{true, kReturn, 10}, {false, kReturn, 20}, {true, kReturn, 30}, {false, kReturn, 30}},
     {true, true, true, true}},
    {{"AHeldKeyThatIsNeverLetGoStaysOut"}, {kReturn}, {{true, kReturn, 100}, {true, kReturn, 140}}, {false, false}},
};

class HeldKeys : public testing::TestWithParam<HeldCase>
{
};

TEST_P(HeldKeys, PassOnlyWhatWasPressedForThisWindow)
{
    const HeldCase& c = GetParam();
    std::array<std::uint8_t, 32> keymap{};
    for (const xcb_keycode_t keycode : c.downAtStart) {
        keymap[keycode / 8] |= static_cast<std::uint8_t>(1u << (keycode % 8));
    }
    mivokit::XcbHeldKeys held;
    held.setDown(keymap);
    std::vector<bool> passed;
    for (const KeyEvent& event : c.events) {
        passed.push_back(event.press ? held.passPress(event.keycode, event.time)
                                     : held.passRelease(event.keycode, event.time));
    }
    EXPECT_EQ(passed, c.passed);
}

INSTANTIATE_TEST_SUITE_P(Sequences, HeldKeys, testing::ValuesIn(kHeldCases), mivotest::CaseName());

// A new keymap replaces the old record: a key let go meanwhile passes at once.
TEST(HeldKeysRecord, ANewKeymapForgetsTheOld)
{
    mivokit::XcbHeldKeys held;
    std::array<std::uint8_t, 32> keymap{};
    keymap[kReturn / 8] |= static_cast<std::uint8_t>(1u << (kReturn % 8));
    held.setDown(keymap);
    EXPECT_FALSE(held.passPress(kReturn, 5));
    held.setDown({});
    EXPECT_TRUE(held.passPress(kReturn, 6));
}

} // namespace
