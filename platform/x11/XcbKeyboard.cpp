#include "XcbKeyboard.h"

#include "XcbConnection.h"
#include "XcbKeyMap.h"

#include <X11/keysym.h>

namespace mivokit {

XcbKeyboard::XcbKeyboard(xcb_connection_t* connection)
    : connection_(connection), symbols_(xcb_key_symbols_alloc(connection))
{
}

XcbKeyboard::~XcbKeyboard()
{
    xcb_key_symbols_free(symbols_);
}

std::optional<VstKeyCode> XcbKeyboard::translate(xcb_keycode_t keycode, std::uint16_t state)
{
    if (symbols_ == nullptr) {
        return std::nullopt;
    }
    const ModifierMasks& masks = getModifierMasks();
    xcb_keysym_t columns[6];
    for (int column = 0; column < 6; ++column) {
        columns[column] = xcb_key_symbols_get_keysym(symbols_, keycode, column);
    }
    const KeysymPair pair = selectLevelPair(columns, state, masks.levelThree, masks.modeSwitch);
    const xcb_keysym_t keysym = selectKeysym(pair.lower, pair.upper, state, masks.numLock);
    return vstKeyFromKeysym(keysym, state);
}

std::optional<XcbKeyboard::Key> XcbKeyboard::findKey(const VstKeyCode& key)
{
    const xcb_keysym_t keysym = keysymFromVstKey(key);
    if (symbols_ == nullptr || keysym == XCB_NO_SYMBOL) {
        return std::nullopt;
    }
    const XcbReplyPtr<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols_, keysym));
    if (!keycodes || keycodes.get()[0] == XCB_NO_SYMBOL) {
        return std::nullopt;
    }
    const xcb_keycode_t keycode = keycodes.get()[0];
    std::uint16_t state = stateFromVstModifiers(key.modifier);
    // The modifiers that reach the keysym's column: Shift for an upper level, AltGr's for levels 3
    // and 4, Mode_switch's for the second group. A keysym only in a later column gets none.
    const ModifierMasks& masks = getModifierMasks();
    int column = 0;
    while (column < 6 && xcb_key_symbols_get_keysym(symbols_, keycode, column) != keysym) {
        ++column;
    }
    if (column == 6) {
        return Key{keycode, state};
    }
    if (column % 2 == 1) {
        state |= XCB_MOD_MASK_SHIFT;
    }
    if (column >= 4) {
        state |= masks.levelThree;
    } else if (column >= 2) {
        state |= masks.modeSwitch;
    }
    return Key{keycode, state};
}

void XcbKeyboard::onMappingNotify(xcb_mapping_notify_event_t* event)
{
    if (symbols_ != nullptr) {
        // xcb-keysyms asks for the map when the table is made and reads the answer at the first
        // key; a refresh before that keeps the request, and so the map from before the change.
        // Reading the old answer first makes the refresh ask again.
        if (event->request == XCB_MAPPING_KEYBOARD) {
            xcb_key_symbols_get_keysym(symbols_, xcb_get_setup(connection_)->min_keycode, 0);
        }
        xcb_refresh_keyboard_mapping(symbols_, event);
    }
    modifierMasks_.reset();
}

const XcbKeyboard::ModifierMasks& XcbKeyboard::getModifierMasks()
{
    if (modifierMasks_) {
        return *modifierMasks_;
    }
    modifierMasks_ = ModifierMasks{};
    const XcbReplyPtr<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!map) {
        return *modifierMasks_;
    }
    // Eight modifiers (Shift, Lock, Control, Mod1 to Mod5), each with the same number of key codes.
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    auto maskOf = [&](xcb_keysym_t keysym) -> std::uint16_t {
        const XcbReplyPtr<xcb_keycode_t> keyCodes(xcb_key_symbols_get_keycode(symbols_, keysym));
        if (!keyCodes) {
            return 0;
        }
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int index = 0; index < perModifier; ++index) {
                const xcb_keycode_t code = codes[modifier * perModifier + index];
                for (const xcb_keycode_t* key = keyCodes.get(); code != 0 && *key != XCB_NO_SYMBOL; ++key) {
                    if (*key == code) {
                        return static_cast<std::uint16_t>(1U << modifier);
                    }
                }
            }
        }
        return 0;
    };
    modifierMasks_->numLock = maskOf(XK_Num_Lock);
    modifierMasks_->levelThree = maskOf(XK_ISO_Level3_Shift);
    modifierMasks_->modeSwitch = maskOf(XK_Mode_switch);
    return *modifierMasks_;
}

} // namespace mivokit
