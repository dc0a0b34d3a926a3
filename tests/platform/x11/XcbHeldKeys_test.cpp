// A key held down before a window took keys: its server repeats (a release and a press with one
// time stamp) reach no view, a press after it was let go does; other keys pass as they come. The
// keymap read again when the window takes the focus forgets a key let go elsewhere, holds a key
// pressed elsewhere, and leaves the window its own keys.

#include "XcbHeldKeys.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr xcb_keycode_t kReturn = 36;
constexpr xcb_keycode_t kEscape = 9;

enum class Kind
{
    Release,
    Press,
    FocusIn,  // the window takes the focus with keycode down (0: none)
};

struct KeyEvent
{
    Kind kind;
    xcb_keycode_t keycode;
    xcb_timestamp_t time;
};

struct HeldCase : mivotest::NamedCase
{
    std::vector<xcb_keycode_t> downAtStart;
    std::vector<KeyEvent> events;
    std::vector<bool> passed;  // per press and release
};

constexpr Kind R = Kind::Release;
constexpr Kind P = Kind::Press;
constexpr Kind F = Kind::FocusIn;

const HeldCase kHeldCases[] = {
    {{"RepeatsOfAKeyHeldFromBeforeAreDropped"},
     {kReturn},
     {{R, kReturn, 700}, {P, kReturn, 700}, {R, kReturn, 740}, {P, kReturn, 740}},
     {false, false, false, false}},
    {{"LetGoAndPressedAgainPasses"},
     {kReturn},
     {{R, kReturn, 700}, {P, kReturn, 700}, {R, kReturn, 900}, {P, kReturn, 1300}, {R, kReturn, 1400}},
     {false, false, false, true, true}},
    {{"APressWithoutARepeatPairAfterTheLastRepeatPasses"},
     {kReturn},
     {{R, kReturn, 700}, {P, kReturn, 700}, {P, kReturn, 760}},
     {false, false, true}},
    {{"OtherKeysPassWhileOneIsHeld"},
     {kReturn},
     {{P, kEscape, 500}, {R, kReturn, 510}, {P, kReturn, 510}, {R, kEscape, 520}},
     {true, false, false, true}},
    {{"NothingHeldEverythingPasses"},
     {},
     {{P, kReturn, 10}, {R, kReturn, 20}, {P, kReturn, 30}, {R, kReturn, 30}},
     {true, true, true, true}},
    {{"AHeldKeyThatIsNeverLetGoStaysOut"}, {kReturn}, {{P, kReturn, 100}, {P, kReturn, 140}}, {false, false}},
    {{"AHeldKeyLetGoElsewhereIsForgottenWhenTheFocusReturns"},
     {kReturn},
     {{F, 0, 0}, {P, kReturn, 900}, {R, kReturn, 950}},
     {true, true}},
    {{"AKeyPressedElsewhereIsHeldWhenTheFocusComes"},
     {},
     {{F, kReturn, 0}, {R, kReturn, 700}, {P, kReturn, 700}, {R, kReturn, 900}, {P, kReturn, 1000}},
     {false, false, false, true}},
    {{"AKeyPressedHereStaysOwnAcrossAFocusChange"},
     {},
     {{P, kReturn, 100}, {F, kReturn, 0}, {R, kReturn, 200}},
     {true, true}},
    {{"AKeyPressedHereAndLetGoElsewherePassesAgain"},
     {},
     {{P, kReturn, 100}, {F, 0, 0}, {P, kReturn, 300}},
     {true, true}},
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
        switch (event.kind) {
        case Kind::FocusIn: {
            std::array<std::uint8_t, 32> now{};
            if (event.keycode != 0) {
                now[event.keycode / 8] |= static_cast<std::uint8_t>(1u << (event.keycode % 8));
            }
            held.refresh(now);
            break;
        }
        case Kind::Press:
            passed.push_back(held.passPress(event.keycode, event.time));
            break;
        case Kind::Release:
            passed.push_back(held.passRelease(event.keycode, event.time));
            break;
        }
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
