// Keysyms of X key presses as the kit's VST key records, the keysym a key press means under the
// modifier state, and the way back for keys handed to a parent window.

#include "XcbKeyMap.h"

#include "NamedCase.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <ostream>

using mivokit::VstKeyCode;

namespace mivokit {
// Defined in mivokit so that gtest finds it by argument-dependent lookup when printing a
// mismatched VstKeyCode. virt and modifier are cast to int so they print as numbers, not
// characters.
inline std::ostream& operator<<(std::ostream& out, const VstKeyCode& key)
{
    return out << "{character " << key.character << ", virt " << int(key.virt) << ", modifier " << int(key.modifier)
               << "}";
}
} // namespace mivokit

namespace {

// These X modifier masks are the bits the cases below treat as Shift, CapsLock, Control, Alt,
// NumLock and Super. The NumLock mask is also passed explicitly to selectKeysym.
constexpr std::uint16_t kShift = XCB_MOD_MASK_SHIFT;
constexpr std::uint16_t kCapsLock = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t kControl = XCB_MOD_MASK_CONTROL;
constexpr std::uint16_t kAlt = XCB_MOD_MASK_1;
constexpr std::uint16_t kNumLock = XCB_MOD_MASK_2;
constexpr std::uint16_t kSuper = XCB_MOD_MASK_4;

struct KeysymCase : mivotest::NamedCase {
    xcb_keysym_t keysym;
    std::uint16_t state;
    // std::nullopt means the keysym yields no key record at all.
    std::optional<VstKeyCode> expected;
};

class KeysymToVstKey : public testing::TestWithParam<KeysymCase> {};

// Per the cases: Control gives MODIFIER_COMMAND, Super gives MODIFIER_CONTROL and Alt gives
// MODIFIER_ALTERNATE. NumLock, CapsLock and Mod5 add no VST modifier, as AllModifiers and
// EuroSignWithAltGr show.
TEST_P(KeysymToVstKey, GivesTheKitsKeyRecord)
{
    EXPECT_EQ(mivokit::vstKeyFromKeysym(GetParam().keysym, GetParam().state), GetParam().expected);
}

using namespace mivokit;

// Named keys come back with character 0 and a virt code; characters come back with virt 0. A
// keysym 0x01000000 above a code point gives that code point, except a control character in that
// range, which gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, KeysymToVstKey,
    testing::Values(
        KeysymCase{{"Escape"}, XK_Escape, 0, VstKeyCode{0, VKEY_ESCAPE, 0}},
        KeysymCase{{"ReturnAndTheKeypadsEnterDiffer"}, XK_KP_Enter, 0, VstKeyCode{0, VKEY_ENTER, 0}},
        KeysymCase{{"Return"}, XK_Return, 0, VstKeyCode{0, VKEY_RETURN, 0}},
        KeysymCase{{"BackSpace"}, XK_BackSpace, 0, VstKeyCode{0, VKEY_BACK, 0}},
        KeysymCase{{"ShiftTabIsTabWithShift"}, XK_ISO_Left_Tab, kShift, VstKeyCode{0, VKEY_TAB, MODIFIER_SHIFT}},
        KeysymCase{{"SpaceIsAVirtualKey"}, XK_space, 0, VstKeyCode{0, VKEY_SPACE, 0}},
        KeysymCase{{"PageDown"}, XK_Page_Down, 0, VstKeyCode{0, VKEY_PAGEDOWN, 0}},
        KeysymCase{{"KeypadArrowWithoutNumLock"}, XK_KP_Left, 0, VstKeyCode{0, VKEY_LEFT, 0}},
        KeysymCase{{"KeypadFiveWithoutNumLockIsClear"}, XK_KP_Begin, 0, VstKeyCode{0, VKEY_CLEAR, 0}},
        KeysymCase{{"KeypadDigit"}, XK_KP_7, kNumLock, VstKeyCode{0, VKEY_NUMPAD7, 0}},
        KeysymCase{{"KeypadMultiply"}, XK_KP_Multiply, 0, VstKeyCode{0, VKEY_MULTIPLY, 0}},
        KeysymCase{{"KeypadEquals"}, XK_KP_Equal, 0, VstKeyCode{0, VKEY_EQUALS, 0}},
        KeysymCase{{"PrintScreenIsSnapshot"}, XK_Print, 0, VstKeyCode{0, VKEY_SNAPSHOT, 0}},
        KeysymCase{{"F1"}, XK_F1, 0, VstKeyCode{0, VKEY_F1, 0}},
        KeysymCase{{"F12"}, XK_F12, kControl, VstKeyCode{0, VKEY_F12, MODIFIER_COMMAND}},
        KeysymCase{{"F13HasNoKey"}, XK_F13, 0, std::nullopt},
        KeysymCase{{"ShiftKey"}, XK_Shift_R, kShift, VstKeyCode{0, VKEY_SHIFT, MODIFIER_SHIFT}},
        KeysymCase{{"AltKey"}, XK_Alt_L, 0, VstKeyCode{0, VKEY_ALT, 0}},
        KeysymCase{{"CapsLockHasNoKey"}, XK_Caps_Lock, 0, std::nullopt},
        KeysymCase{{"DeadKeyHasNoKey"}, XK_dead_acute, 0, std::nullopt},
        KeysymCase{{"Letter"}, XK_a, 0, VstKeyCode{'a', 0, 0}},
        KeysymCase{{"CapitalWithShift"}, XK_A, kShift, VstKeyCode{'A', 0, MODIFIER_SHIFT}},
        KeysymCase{{"ControlIsTheCommandKey"}, XK_c, kControl, VstKeyCode{'c', 0, MODIFIER_COMMAND}},
        KeysymCase{{"AltIsAlternate"}, XK_x, kAlt, VstKeyCode{'x', 0, MODIFIER_ALTERNATE}},
        KeysymCase{{"SuperIsTheMacControlKey"}, XK_x, kSuper, VstKeyCode{'x', 0, MODIFIER_CONTROL}},
        KeysymCase{{"AllModifiers"}, XK_1, kShift | kAlt | kControl | kSuper | kNumLock | kCapsLock,
                   VstKeyCode{'1', 0, MODIFIER_SHIFT | MODIFIER_ALTERNATE | MODIFIER_COMMAND | MODIFIER_CONTROL}},
        KeysymCase{{"Latin1Letter"}, XK_eacute, 0, VstKeyCode{0xe9, 0, 0}},
        KeysymCase{{"UnicodeKeysym"}, 0x010020ac, 0, VstKeyCode{0x20ac, 0, 0}},
        // Keysyms beyond Latin-1 that keyboard maps carry for their characters.
        KeysymCase{{"EuroSign"}, XK_EuroSign, 0, VstKeyCode{0x20ac, 0, 0}},
        KeysymCase{{"EuroSignWithAltGr"}, XK_EuroSign, XCB_MOD_MASK_5, VstKeyCode{0x20ac, 0, 0}},
        KeysymCase{{"Latin2"}, XK_scaron, 0, VstKeyCode{0x161, 0, 0}},
        KeysymCase{{"Latin9"}, XK_oe, 0, VstKeyCode{0x153, 0, 0}},
        KeysymCase{{"Greek"}, XK_Greek_lambda, 0, VstKeyCode{0x3bb, 0, 0}},
        KeysymCase{{"Cyrillic"}, XK_Cyrillic_ZHE, kShift, VstKeyCode{0x416, 0, MODIFIER_SHIFT}},
        KeysymCase{{"Hebrew"}, XK_hebrew_aleph, 0, VstKeyCode{0x5d0, 0, 0}},
        KeysymCase{{"Kana"}, XK_kana_A, 0, VstKeyCode{0x30a2, 0, 0}},
        KeysymCase{{"PublishingEmDash"}, 0x0aa9, 0, VstKeyCode{0x2014, 0, 0}},
        KeysymCase{{"UnicodeControlCharacterHasNoKey"}, 0x01000085, 0, std::nullopt},
        KeysymCase{{"NoSymbol"}, XCB_NO_SYMBOL, 0, std::nullopt}),
    mivotest::CaseName());

// Every key record a key press can give comes back from the keysym handed to the parent window.
TEST(VstKeyToKeysym, EveryVirtualKeyGoesBackToAKeysymThatGivesIt)
{
    // Walks every value from VKEY_BACK to VKEY_EQUALS with Shift held. Each one is mapped to a
    // keysym and back again.
    for (int virt = VKEY_BACK; virt <= VKEY_EQUALS; ++virt) {
        const VstKeyCode key{0, static_cast<std::uint8_t>(virt), MODIFIER_SHIFT};
        const xcb_keysym_t keysym = keysymFromVstKey(key);
        // VKEY_PRINT is the one value expected to have no keysym, so it is checked and skipped.
        if (virt == VKEY_PRINT) {
            EXPECT_EQ(keysym, XCB_NO_SYMBOL) << "no X key is the old Print key";
            continue;
        }
        ASSERT_NE(keysym, XCB_NO_SYMBOL) << "virtual key " << virt;
        const std::optional<VstKeyCode> back = vstKeyFromKeysym(keysym, kShift);
        // An ASSERT ends the test here, so back is dereferenced below only when it holds a value.
        ASSERT_TRUE(back) << "virtual key " << virt;
        // X's Next is its Page Down.
        EXPECT_EQ(back->virt, virt == VKEY_NEXT ? VKEY_PAGEDOWN : virt) << "virtual key " << virt;
        // kShift goes in with the keysym, so Shift must survive the round trip as MODIFIER_SHIFT.
        EXPECT_EQ(back->modifier, MODIFIER_SHIFT);
    }
}

// A character goes back to the keysym keyboard maps hold for it: its legacy keysym where X has one.
TEST(VstKeyToKeysym, CharactersBecomeTheKeysymsKeyboardMapsHold)
{
    // Characters with a named keysym get it; other code points get 0x01000000 plus the code point,
    // as 0x1f600 does. Code points beyond Unicode, C0 and C1 control characters, and negative
    // values give XCB_NO_SYMBOL.
    EXPECT_EQ(keysymFromVstKey({'q', 0, 0}), xcb_keysym_t{XK_q});
    EXPECT_EQ(keysymFromVstKey({0xfc, 0, 0}), xcb_keysym_t{XK_udiaeresis});
    EXPECT_EQ(keysymFromVstKey({0x20ac, 0, 0}), xcb_keysym_t{XK_EuroSign});
    EXPECT_EQ(keysymFromVstKey({0x3bb, 0, 0}), xcb_keysym_t{XK_Greek_lambda});
    EXPECT_EQ(keysymFromVstKey({0x416, 0, 0}), xcb_keysym_t{XK_Cyrillic_ZHE});
    EXPECT_EQ(keysymFromVstKey({0x1f600, 0, 0}), xcb_keysym_t{0x0101f600});
    EXPECT_EQ(keysymFromVstKey({0x110000, 0, 0}), xcb_keysym_t{XCB_NO_SYMBOL}) << "beyond Unicode";
    EXPECT_EQ(keysymFromVstKey({0x07, 0, 0}), xcb_keysym_t{XCB_NO_SYMBOL}) << "a control character";
    EXPECT_EQ(keysymFromVstKey({0x85, 0, 0}), xcb_keysym_t{XCB_NO_SYMBOL}) << "a C1 control character";
    EXPECT_EQ(keysymFromVstKey({-5, 0, 0}), xcb_keysym_t{XCB_NO_SYMBOL});
    // Each character must come back unchanged through its keysym with no modifier state, whether
    // the keysym is named or from the Unicode range.
    for (const std::int32_t character : {0x41, 0xe9, 0x153, 0x20ac, 0x3bb, 0x5d0, 0x30a2, 0x1f600}) {
        const std::optional<VstKeyCode> back = vstKeyFromKeysym(keysymFromVstKey({character, 0, 0}), 0);
        EXPECT_TRUE(back && back->character == character) << "character " << character;
    }
    // A value-initialised record, with no character and no virtual key, gives no keysym.
    EXPECT_EQ(keysymFromVstKey({}), xcb_keysym_t{XCB_NO_SYMBOL});
}

TEST(VstModifiers, GoToTheStateMaskAndBack)
{
    // Each of the values 0 to 15 must survive the trip through the X state mask unchanged.
    for (std::uint8_t modifiers = 0; modifiers < 16; ++modifiers) {
        EXPECT_EQ(vstModifiersFromState(stateFromVstModifiers(modifiers)), modifiers);
    }
    // The VST Command modifier travels as X's Control bit.
    EXPECT_EQ(stateFromVstModifiers(MODIFIER_COMMAND), kControl);
    EXPECT_EQ(vstModifiersFromState(kNumLock | kCapsLock | XCB_MOD_MASK_3 | XCB_BUTTON_MASK_1), 0)
        << "locks, other modifiers and buttons are no VST modifiers";
}

struct SelectCase : mivotest::NamedCase {
    xcb_keysym_t lower;
    xcb_keysym_t upper;
    std::uint16_t state;
    xcb_keysym_t expected;
};

class KeysymSelection : public testing::TestWithParam<SelectCase> {};

// The X protocol's rules for the first group of a key code.
TEST_P(KeysymSelection, FollowsTheProtocolsRules)
{
    // selectKeysym takes the lower and upper keysym of a group, the state, and NumLock's mask.
    // CapsLock capitalises only keysyms that have case, so the digit stays. A lone keysym gets its
    // case partner worked out, for example q becomes Q under Shift. With NumLock, a keypad key
    // takes its upper keysym unless Shift is also held.
    EXPECT_EQ(selectKeysym(GetParam().lower, GetParam().upper, GetParam().state, kNumLock), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeysymSelection,
    testing::Values(SelectCase{{"LetterPlain"}, XK_a, XK_A, 0, XK_a},
                    SelectCase{{"LetterShift"}, XK_a, XK_A, kShift, XK_A},
                    SelectCase{{"LetterCapsLock"}, XK_a, XK_A, kCapsLock, XK_A},
                    SelectCase{{"LetterShiftAndCapsLock"}, XK_a, XK_A, kShift | kCapsLock, XK_A},
                    SelectCase{{"Latin1LetterCapsLock"}, XK_eacute, XK_Eacute, kCapsLock, XK_Eacute},
                    SelectCase{{"DigitCapsLockKeepsTheDigit"}, XK_1, XK_exclam, kCapsLock, XK_1},
                    SelectCase{{"DigitShift"}, XK_1, XK_exclam, kShift, XK_exclam},
                    SelectCase{{"OneKeysymLetterShift"}, XK_q, XCB_NO_SYMBOL, kShift, XK_Q},
                    SelectCase{{"OneKeysymCapitalPlain"}, XK_Q, XCB_NO_SYMBOL, 0, XK_q},
                    SelectCase{{"OneKeysymEscapeShift"}, XK_Escape, XCB_NO_SYMBOL, kShift, XK_Escape},
                    SelectCase{{"KeypadWithoutNumLock"}, XK_KP_End, XK_KP_1, 0, XK_KP_End},
                    SelectCase{{"KeypadWithNumLock"}, XK_KP_End, XK_KP_1, kNumLock, XK_KP_1},
                    SelectCase{{"KeypadWithNumLockAndShift"}, XK_KP_End, XK_KP_1, kNumLock | kShift, XK_KP_End},
                    SelectCase{{"NumLockLeavesOtherKeys"}, XK_a, XK_A, kNumLock, XK_a},
                    SelectCase{{"GreekCapsLock"}, XK_Greek_lambda, XK_Greek_LAMBDA, kCapsLock, XK_Greek_LAMBDA},
                    SelectCase{{"OneKeysymCyrillicShift"}, XK_Cyrillic_zhe, XCB_NO_SYMBOL, kShift, XK_Cyrillic_ZHE},
                    SelectCase{{"OneKeysymLatin2CapsLock"}, XK_scaron, XCB_NO_SYMBOL, kCapsLock, XK_Scaron},
                    SelectCase{{"EuroSignHasNoCase"}, XK_EuroSign, XCB_NO_SYMBOL, kShift, XK_EuroSign}),
    mivotest::CaseName());

struct LevelCase : mivotest::NamedCase {
    // Six keysyms of one key code in three pairs: columns 0–1, 2–3 and 4–5, as the German "e"
    // example lays them out.
    xcb_keysym_t columns[6];
    std::uint16_t state;
    xcb_keysym_t expected;
};

class LevelSelection : public testing::TestWithParam<LevelCase> {};

// Mod5 serves as the level-three (AltGr) modifier and Mod3 as Mode_switch; selectLevelPair
// receives both masks.
constexpr std::uint16_t kLevelThree = XCB_MOD_MASK_5;
constexpr std::uint16_t kModeSwitch = XCB_MOD_MASK_3;

// AltGr and Mode_switch pick their columns of a key code; the protocol's rules then apply within
// the pair they pick.
TEST_P(LevelSelection, PicksTheColumnsOfTheActiveModifier)
{
    const LevelCase& c = GetParam();
    // selectLevelPair picks columns 4–5 for the level-three modifier and 2–3 for Mode_switch, and
    // keeps 0–1 when the picked pair is empty. Example: with AltGr and CapsLock on the oslash key,
    // the pair oslash/Ooblique is picked, and CapsLock then gives Ooblique.
    const mivokit::KeysymPair pair = mivokit::selectLevelPair(c.columns, c.state, kLevelThree, kModeSwitch);
    EXPECT_EQ(selectKeysym(pair.lower, pair.upper, c.state, kNumLock), c.expected);
}

constexpr xcb_keysym_t kNone = XCB_NO_SYMBOL;

INSTANTIATE_TEST_SUITE_P(
    Table, LevelSelection,
    testing::Values(
        // A German "e" key: e E e E EuroSign EuroSign.
        LevelCase{{"PlainKey"}, {XK_e, XK_E, XK_e, XK_E, XK_EuroSign, XK_EuroSign}, 0, XK_e},
        LevelCase{{"AltGrGivesTheEuroSign"}, {XK_e, XK_E, XK_e, XK_E, XK_EuroSign, XK_EuroSign}, kLevelThree, XK_EuroSign},
        LevelCase{{"AltGrWithShift"}, {XK_q, XK_Q, XK_q, XK_Q, XK_at, XK_Greek_OMEGA}, kLevelThree | kShift, XK_Greek_OMEGA},
        LevelCase{{"AltGrOnAKeyWithoutLevelThree"}, {XK_a, XK_A, kNone, kNone, kNone, kNone}, kLevelThree, XK_a},
        LevelCase{{"ModeSwitchPicksTheSecondGroup"}, {XK_a, XK_A, XK_Greek_alpha, XK_Greek_ALPHA, kNone, kNone}, kModeSwitch, XK_Greek_alpha},
        LevelCase{{"ModeSwitchWithShift"}, {XK_a, XK_A, XK_Greek_alpha, XK_Greek_ALPHA, kNone, kNone}, kModeSwitch | kShift, XK_Greek_ALPHA},
        LevelCase{{"CapsLockAppliesOnLevelThree"}, {XK_o, XK_O, XK_o, XK_O, XK_oslash, XK_Ooblique}, kLevelThree | kCapsLock, XK_Ooblique}),
    mivotest::CaseName());

// Masks of 0 mean no modifier is bound to level three or Mode_switch. Even with Mod5 and Mod3 set
// in the state, the first pair stands.
TEST(LevelSelection, WithoutSuchModifiersTheFirstPairStands)
{
    const xcb_keysym_t columns[6] = {XK_e, XK_E, XK_e, XK_E, XK_EuroSign, XK_EuroSign};
    const mivokit::KeysymPair pair = mivokit::selectLevelPair(columns, XCB_MOD_MASK_5 | XCB_MOD_MASK_3, 0, 0);
    EXPECT_EQ(pair.lower, xcb_keysym_t{XK_e});
    EXPECT_EQ(pair.upper, xcb_keysym_t{XK_E});
}

// With a NumLock mask of 0, the NumLock bit in the state is ignored and the lower keysym comes
// back. Shift alone selects the upper keysym, as for any other pair.
TEST(KeysymSelection, WithoutANumLockModifierTheKeypadFollowsShift)
{
    EXPECT_EQ(selectKeysym(XK_KP_End, XK_KP_1, kNumLock, 0), xcb_keysym_t{XK_KP_End});
    EXPECT_EQ(selectKeysym(XK_KP_End, XK_KP_1, kShift, 0), xcb_keysym_t{XK_KP_1});
}

} // namespace
