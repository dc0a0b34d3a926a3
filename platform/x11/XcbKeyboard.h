// The keyboard map of one X connection, for reading key events and making them.
#pragma once

#include "VstKeyCode.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <optional>

namespace mivokit {

// Reads the server's keyboard map when first needed and again after a MappingNotify.
// One thread: the GUI thread of its connection.
class XcbKeyboard {
public:
    explicit XcbKeyboard(xcb_connection_t* connection);
    ~XcbKeyboard();
    XcbKeyboard(const XcbKeyboard&) = delete;
    XcbKeyboard& operator=(const XcbKeyboard&) = delete;

    // The key record of a key press or release (key code and state mask of the event); nothing
    // for a key the kit has no record for.
    std::optional<VstKeyCode> translate(xcb_keycode_t keycode, std::uint16_t state);

    struct Key {
        xcb_keycode_t keycode;
        std::uint16_t state;
    };
    // A key code and state mask whose press the keyboard map reads as `key` (Shift added where the
    // keysym needs it); nothing when no key of the map gives it.
    std::optional<Key> findKey(const VstKeyCode& key);

    // Forgets the map after the server announced a new one.
    void onMappingNotify(xcb_mapping_notify_event_t* event);

private:
    // The modifier bits that Num Lock, AltGr (ISO_Level3_Shift) and Mode_switch set in the
    // server's modifier map; 0 for one no key sets.
    struct ModifierMasks {
        std::uint16_t numLock = 0;
        std::uint16_t levelThree = 0;
        std::uint16_t modeSwitch = 0;
    };
    const ModifierMasks& getModifierMasks();

    xcb_connection_t* connection_;
    xcb_key_symbols_t* symbols_;
    std::optional<ModifierMasks> modifierMasks_;
};

} // namespace mivokit
