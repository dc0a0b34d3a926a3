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
    const xcb_keysym_t keysym = selectKeysym(xcb_key_symbols_get_keysym(symbols_, keycode, 0),
                                             xcb_key_symbols_get_keysym(symbols_, keycode, 1), state,
                                             getNumLockMask());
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
    if (xcb_key_symbols_get_keysym(symbols_, keycode, 0) != keysym) {
        state |= XCB_MOD_MASK_SHIFT; // found in the upper column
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
    numLockMask_.reset();
}

std::uint16_t XcbKeyboard::getNumLockMask()
{
    if (numLockMask_) {
        return *numLockMask_;
    }
    numLockMask_ = 0;
    const XcbReplyPtr<xcb_keycode_t> numLockCodes(xcb_key_symbols_get_keycode(symbols_, XK_Num_Lock));
    const XcbReplyPtr<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!numLockCodes || !map) {
        return *numLockMask_;
    }
    // Eight modifiers (Shift, Lock, Control, Mod1 to Mod5), each with the same number of key codes.
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int index = 0; index < perModifier; ++index) {
            const xcb_keycode_t code = codes[modifier * perModifier + index];
            for (const xcb_keycode_t* numLock = numLockCodes.get(); code != 0 && *numLock != XCB_NO_SYMBOL; ++numLock) {
                if (*numLock == code) {
                    numLockMask_ = static_cast<std::uint16_t>(1U << modifier);
                    return *numLockMask_;
                }
            }
        }
    }
    return *numLockMask_;
}

} // namespace mivokit
