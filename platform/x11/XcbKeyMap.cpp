#include "XcbKeyMap.h"

#include "BitPairs.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <utility>

namespace mivokit {

namespace {

// Keysyms of keys without a character, each with its VST virtual key. Where X has two keysyms for
// one VST key, the first one listed is what keysymFromVstKey gives.
constexpr std::pair<xcb_keysym_t, VstVirtualKey> kVirtualKeys[] = {
    {XK_BackSpace, VKEY_BACK},
    {XK_Tab, VKEY_TAB},
    {XK_ISO_Left_Tab, VKEY_TAB}, // Shift+Tab
    {XK_KP_Tab, VKEY_TAB},
    {XK_Clear, VKEY_CLEAR},
    {XK_KP_Begin, VKEY_CLEAR}, // the keypad's 5 without Num Lock
    {XK_Return, VKEY_RETURN},
    {XK_Pause, VKEY_PAUSE},
    {XK_Escape, VKEY_ESCAPE},
    {XK_space, VKEY_SPACE},
    {XK_KP_Space, VKEY_SPACE},
    {XK_End, VKEY_END},
    {XK_KP_End, VKEY_END},
    {XK_Home, VKEY_HOME},
    {XK_KP_Home, VKEY_HOME},
    {XK_Left, VKEY_LEFT},
    {XK_KP_Left, VKEY_LEFT},
    {XK_Up, VKEY_UP},
    {XK_KP_Up, VKEY_UP},
    {XK_Right, VKEY_RIGHT},
    {XK_KP_Right, VKEY_RIGHT},
    {XK_Down, VKEY_DOWN},
    {XK_KP_Down, VKEY_DOWN},
    {XK_Page_Up, VKEY_PAGEUP},
    {XK_KP_Page_Up, VKEY_PAGEUP},
    {XK_Page_Down, VKEY_PAGEDOWN}, // X's Next is the same keysym
    {XK_KP_Page_Down, VKEY_PAGEDOWN},
    {XK_Select, VKEY_SELECT},
    {XK_KP_Enter, VKEY_ENTER},
    {XK_Print, VKEY_SNAPSHOT}, // the Print Screen key
    {XK_Insert, VKEY_INSERT},
    {XK_KP_Insert, VKEY_INSERT},
    {XK_Delete, VKEY_DELETE},
    {XK_KP_Delete, VKEY_DELETE},
    {XK_Help, VKEY_HELP},
    {XK_KP_0, VKEY_NUMPAD0},
    {XK_KP_1, VKEY_NUMPAD1},
    {XK_KP_2, VKEY_NUMPAD2},
    {XK_KP_3, VKEY_NUMPAD3},
    {XK_KP_4, VKEY_NUMPAD4},
    {XK_KP_5, VKEY_NUMPAD5},
    {XK_KP_6, VKEY_NUMPAD6},
    {XK_KP_7, VKEY_NUMPAD7},
    {XK_KP_8, VKEY_NUMPAD8},
    {XK_KP_9, VKEY_NUMPAD9},
    {XK_KP_Multiply, VKEY_MULTIPLY},
    {XK_KP_Add, VKEY_ADD},
    {XK_KP_Separator, VKEY_SEPARATOR},
    {XK_KP_Subtract, VKEY_SUBTRACT},
    {XK_KP_Decimal, VKEY_DECIMAL},
    {XK_KP_Divide, VKEY_DIVIDE},
    {XK_F1, VKEY_F1},
    {XK_F2, VKEY_F2},
    {XK_F3, VKEY_F3},
    {XK_F4, VKEY_F4},
    {XK_F5, VKEY_F5},
    {XK_F6, VKEY_F6},
    {XK_F7, VKEY_F7},
    {XK_F8, VKEY_F8},
    {XK_F9, VKEY_F9},
    {XK_F10, VKEY_F10},
    {XK_F11, VKEY_F11},
    {XK_F12, VKEY_F12},
    {XK_Num_Lock, VKEY_NUMLOCK},
    {XK_Scroll_Lock, VKEY_SCROLL},
    {XK_Shift_L, VKEY_SHIFT},
    {XK_Shift_R, VKEY_SHIFT},
    {XK_Control_L, VKEY_CONTROL},
    {XK_Control_R, VKEY_CONTROL},
    {XK_Alt_L, VKEY_ALT},
    {XK_Alt_R, VKEY_ALT},
    {XK_Meta_L, VKEY_ALT},
    {XK_Meta_R, VKEY_ALT},
    {XK_KP_Equal, VKEY_EQUALS},
    {XK_Sys_Req, VKEY_SNAPSHOT}, // Alt with Print Screen
    // X's Next is Page Down's keysym, found above first: a key press never gives VKEY_NEXT, but a
    // VKEY_NEXT handed to X becomes Page Down.
    {XK_Next, VKEY_NEXT},
};

constexpr BitPair kModifierBits[] = {
    {XCB_MOD_MASK_SHIFT, MODIFIER_SHIFT},
    {XCB_MOD_MASK_1, MODIFIER_ALTERNATE},
    {XCB_MOD_MASK_CONTROL, MODIFIER_COMMAND}, // Control is the command key, as on Windows
    {XCB_MOD_MASK_4, MODIFIER_CONTROL},       // Super stands for a Mac keyboard's Control
};

// Characters below space and the C1 controls are no characters a key types.
bool isControlCharacter(std::uint32_t character)
{
    return character < 0x20 || (character >= 0x7f && character <= 0x9f);
}

constexpr std::uint32_t kLastUnicodeCharacter = 0x10FFFF;

// The character of a keysym by xkbcommon's table: Latin-1, the legacy keysyms of other scripts and
// signs (Latin-2 to Latin-9, Greek, Cyrillic, the Euro sign, ...) and the Unicode keysyms.
std::optional<std::int32_t> characterOfKeysym(xcb_keysym_t keysym)
{
    const std::uint32_t character = xkb_keysym_to_utf32(keysym);
    if (character == 0 || isControlCharacter(character)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(character);
}

bool isKeypad(xcb_keysym_t keysym)
{
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

} // namespace

std::optional<VstKeyCode> vstKeyFromKeysym(xcb_keysym_t keysym, std::uint16_t state)
{
    const std::uint8_t modifiers = vstModifiersFromState(state);
    for (const auto& [sym, virt] : kVirtualKeys) {
        if (sym == keysym) {
            return VstKeyCode{0, virt, modifiers};
        }
    }
    if (const std::optional<std::int32_t> character = characterOfKeysym(keysym)) {
        return VstKeyCode{*character, 0, modifiers};
    }
    return std::nullopt;
}

xcb_keysym_t keysymFromVstKey(const VstKeyCode& key)
{
    if (key.virt != 0) {
        for (const auto& [sym, virt] : kVirtualKeys) {
            if (virt == key.virt) {
                return sym;
            }
        }
        return XCB_NO_SYMBOL;
    }
    if (key.character <= 0 || static_cast<std::uint32_t>(key.character) > kLastUnicodeCharacter ||
        isControlCharacter(static_cast<std::uint32_t>(key.character))) {
        return XCB_NO_SYMBOL;
    }
    // The keysym a keyboard map holds for the character: its legacy keysym where it has one (the
    // Euro sign's is EuroSign), else its Unicode keysym.
    return xkb_utf32_to_keysym(static_cast<std::uint32_t>(key.character));
}

std::uint8_t vstModifiersFromState(std::uint16_t state)
{
    return static_cast<std::uint8_t>(translateBits(state, kModifierBits, true));
}

std::uint16_t stateFromVstModifiers(std::uint8_t modifiers)
{
    return static_cast<std::uint16_t>(translateBits(modifiers, kModifierBits, false));
}

KeysymPair selectLevelPair(const xcb_keysym_t (&columns)[6], std::uint16_t state, std::uint16_t levelThreeMask,
                           std::uint16_t modeSwitchMask)
{
    if (levelThreeMask != 0 && (state & levelThreeMask) != 0 && columns[4] != XCB_NO_SYMBOL) {
        return {columns[4], columns[5]};
    }
    if (modeSwitchMask != 0 && (state & modeSwitchMask) != 0 && columns[2] != XCB_NO_SYMBOL) {
        return {columns[2], columns[3]};
    }
    return {columns[0], columns[1]};
}

xcb_keysym_t selectKeysym(xcb_keysym_t lower, xcb_keysym_t upper, std::uint16_t state, std::uint16_t numLockMask)
{
    // A key code with one keysym: a letter stands for both its cases, anything else for itself.
    if (upper == XCB_NO_SYMBOL) {
        upper = xkb_keysym_to_upper(lower);
        lower = xkb_keysym_to_lower(lower);
    }
    const bool shift = (state & XCB_MOD_MASK_SHIFT) != 0;
    const bool capsLock = (state & XCB_MOD_MASK_LOCK) != 0;
    if (numLockMask != 0 && (state & numLockMask) != 0 && isKeypad(upper)) {
        return shift ? lower : upper;
    }
    if (!shift) {
        return capsLock ? xkb_keysym_to_upper(lower) : lower;
    }
    return capsLock ? xkb_keysym_to_upper(upper) : upper;
}

} // namespace mivokit
