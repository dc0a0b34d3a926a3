// Key presses of X as the kit's VST key records, and back.
#pragma once

#include "VstKeyCode.h"

#include <xcb/xproto.h>

#include <cstdint>
#include <optional>

namespace mivokit {

// The key record of the keysym an X key press stands for (see selectKeysym), with the modifiers of
// the event's state mask. Keys without a character (Escape, the arrows, F1 to F12, the keypad's
// operators, Shift, ...) carry their virtual key and character 0; the keypad's digits are virtual
// keys too. Keysyms of printable characters carry their character, as xkbcommon knows it (Latin-1,
// the legacy keysyms of other scripts and signs such as EuroSign, and the Unicode keysyms). Keysyms
// the kit has no key for (Caps Lock, dead keys, F13 and above, control characters) give nothing.
std::optional<VstKeyCode> vstKeyFromKeysym(xcb_keysym_t keysym, std::uint16_t state);

// The keysym a key press of `key` carries (its modifiers aside): the inverse of vstKeyFromKeysym,
// or 0 (NoSymbol) for a record no X key gives (VKEY_PRINT, a control character, a character beyond
// Unicode, nothing). A character with a legacy keysym gets that one, as keyboard maps hold it.
xcb_keysym_t keysymFromVstKey(const VstKeyCode& key);

// The VST modifier bits of an X state mask: Shift, Mod1 (Alt) as alternate, Control as the command
// key (as on Windows), Mod4 (Super) as the control key of a Mac keyboard; and the other way.
std::uint8_t vstModifiersFromState(std::uint16_t state);
std::uint16_t stateFromVstModifiers(std::uint8_t modifiers);

// Which keysym a key press means, from the first two keysyms of its key code (`lower` without
// Shift, `upper` with it; NoSymbol when the keyboard map has none) and the state mask, by the X
// protocol's rules for group 1: with Num Lock on, the keypad gives its digits (and without Shift
// its other keysyms); Shift gives the upper keysym; Caps Lock gives letters in upper case (case as
// xkbcommon knows it, for every script). `numLockMask` is the modifier bit Num Lock sets (Mod2 on most servers;
// see the server's modifier map).
xcb_keysym_t selectKeysym(xcb_keysym_t lower, xcb_keysym_t upper, std::uint16_t state, std::uint16_t numLockMask);

// The pair of keysyms (without and with Shift) that the state mask picks from the first six
// keysyms of a key code in the server's keyboard map, as XKB servers lay them out: group 1's
// levels 1 and 2, group 2's levels 1 and 2, group 1's levels 3 and 4. The level-3 modifier (the
// one AltGr's ISO_Level3_Shift sets, Mod5 on most servers) picks levels 3 and 4, the Mode_switch
// modifier the second group; a key without keysyms there keeps its first pair. A mask of 0 means
// the map has no such modifier.
struct KeysymPair {
    xcb_keysym_t lower;
    xcb_keysym_t upper;
};
KeysymPair selectLevelPair(const xcb_keysym_t (&columns)[6], std::uint16_t state, std::uint16_t levelThreeMask,
                           std::uint16_t modeSwitchMask);

} // namespace mivokit
