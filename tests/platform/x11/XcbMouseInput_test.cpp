// X pointer buttons and state masks as the kit's button states, the wheel, and double clicks.

#include "XcbMouseInput.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

using namespace mivokit;

namespace {

TEST(XButtons, MapToTheKitsButtonBits)
{
    // Indexed by X button number 0 to 10: buttons 1, 2 and 3 give left, middle and right, 8 and 9
    // give the kit's fourth and fifth buttons, and 0, 4 to 7 and 10 give no bit.
    const std::int32_t expected[] = {0, kLButton, kMButton, kRButton, 0, 0, 0, 0, kButton4, kButton5, 0};
    for (int button = 0; button <= 10; ++button) {
        EXPECT_EQ(buttonBitFromX(static_cast<xcb_button_t>(button)), expected[button]) << "X button " << button;
    }
}

TEST(XButtons, FourAndFiveAreTheWheel)
{
    EXPECT_EQ(wheelStepsFromX(4), 1.0f) << "away from the user";
    EXPECT_EQ(wheelStepsFromX(5), -1.0f);
    // Every other button yields zero steps, which EXPECT_FALSE reads as false; 8 and 9 are among
    // them although they map to button bits.
    for (const xcb_button_t other : {1, 2, 3, 6, 7, 8, 9}) {
        EXPECT_FALSE(wheelStepsFromX(other)) << "X button " << int(other);
    }
}

struct StateCase : mivotest::NamedCase {
    std::uint16_t state;
    std::int32_t bits;
};

class XStateMask : public testing::TestWithParam<StateCase> {};

// One expected value serves both functions: buttonStateFromX must give all of bits and
// modifiersFromX only the part inside kModifierKeys, so a row with a button also shows that the
// button never reaches the modifiers.
TEST_P(XStateMask, GivesHeldButtonsAndModifiers)
{
    EXPECT_EQ(buttonStateFromX(GetParam().state).getBits(), GetParam().bits);
    EXPECT_EQ(modifiersFromX(GetParam().state), GetParam().bits & kModifierKeys);
}

// Button masks 4 and 5 and the Lock, Mod2 and Mod5 masks map to nothing; of the numbered modifiers
// only Mod1 and Mod4 are taken, and the last row shows combined masks map bit by bit.
INSTANTIATE_TEST_SUITE_P(
    Table, XStateMask,
    testing::Values(StateCase{{"Nothing"}, 0, 0},
                    StateCase{{"Left"}, XCB_BUTTON_MASK_1, kLButton},
                    StateCase{{"Middle"}, XCB_BUTTON_MASK_2, kMButton},
                    StateCase{{"Right"}, XCB_BUTTON_MASK_3, kRButton},
                    StateCase{{"WheelMasksAreNoButtons"}, XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5, 0},
                    StateCase{{"Shift"}, XCB_MOD_MASK_SHIFT, kShift},
                    StateCase{{"Control"}, XCB_MOD_MASK_CONTROL, kControl},
                    StateCase{{"AltIsMod1"}, XCB_MOD_MASK_1, kAlt},
                    StateCase{{"SuperIsTheCommandKey"}, XCB_MOD_MASK_4, kApple},
                    StateCase{{"LocksAreIgnored"}, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_MOD_MASK_5, 0},
                    StateCase{{"LeftWithControlAndShift"},
                              std::uint16_t{XCB_BUTTON_MASK_1} | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                              kLButton | kControl | kShift}),
    mivotest::CaseName());

// One press as the tracker receives it: the X button, the server time in milliseconds and the
// position.
struct Press {
    xcb_button_t button;
    std::uint32_t timeMs;
    int x;
    int y;
};

struct DoubleClickCase : mivotest::NamedCase {
    std::vector<Press> presses;
    std::vector<bool> doubles;
};

class DoubleClicks : public testing::TestWithParam<DoubleClickCase> {};

TEST_P(DoubleClicks, AreTheSecondPressOfOneButtonCloseInTimeAndPlace)
{
    // One tracker serves all presses of a case, so each answer depends on the presses before it.
    DoubleClickTracker tracker;
    std::vector<bool> doubles;
    for (const Press& press : GetParam().presses) {
        doubles.push_back(tracker.isDoubleClick(press.button, press.timeMs, press.x, press.y));
    }
    EXPECT_EQ(doubles, GetParam().doubles);
}

// The rows fix a 400 ms window (1400 after 1000 counts, 1401 does not) and a slop measured per
// axis: an offset of 4 and -4 counts while 5 on one axis does not. Across the wrap, 0x10 minus
// 0xFFFFFF00 in 32-bit unsigned arithmetic is 272 ms, inside the window, while 900 after 1000 does
// not count.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleClicks,
    testing::Values(
        DoubleClickCase{{"WithinTheTime"}, {{1, 1000, 10, 10}, {1, 1400, 10, 10}}, {false, true}},
        DoubleClickCase{{"TooLate"}, {{1, 1000, 10, 10}, {1, 1401, 10, 10}}, {false, false}},
        DoubleClickCase{{"WithinTheSlop"}, {{1, 1000, 10, 10}, {1, 1100, 14, 6}}, {false, true}},
        DoubleClickCase{{"TooFarAway"}, {{1, 1000, 10, 10}, {1, 1100, 15, 10}}, {false, false}},
        DoubleClickCase{{"AnotherButton"}, {{1, 1000, 10, 10}, {3, 1100, 10, 10}}, {false, false}},
        DoubleClickCase{{"TheThirdPressStartsAfresh"},
                        {{1, 1000, 10, 10}, {1, 1100, 10, 10}, {1, 1200, 10, 10}, {1, 1300, 10, 10}},
                        {false, true, false, true}},
        DoubleClickCase{{"AcrossTheServerClocksWrap"}, {{1, 0xFFFFFF00u, 10, 10}, {1, 0x10, 10, 10}}, {false, true}},
        DoubleClickCase{{"AClockGoingBackIsNoDoubleClick"}, {{1, 1000, 10, 10}, {1, 900, 10, 10}}, {false, false}}),
    mivotest::CaseName());

} // namespace
