/*
 * Maps the kit's virtual keys to Windows virtual-key codes and back through one table, so a key
 * the frame did not use can be posted to its window under its Windows code. windowsKeyCodeOf
 * searches the table by virtual key, and keyOfWindowsKeyCode answers digits first and then
 * searches the same table by code, so both directions share the same pairs.
 */
#include "ParentKeyCode.h"

#include <array>
#include <utility>

namespace aaxeditor {

namespace {

using namespace mivokit;

// Each kit virtual key with a Windows code of its own.
constexpr std::array<std::pair<std::uint8_t, std::uint32_t>, 55> kKeyCodes{{
    {VKEY_BACK, 8},       {VKEY_TAB, 9},         {VKEY_CLEAR, 12},      {VKEY_RETURN, 13},
    {VKEY_PAUSE, 19},     {VKEY_ESCAPE, 27},     {VKEY_SPACE, 32},      {VKEY_END, 35},
    {VKEY_HOME, 36},      {VKEY_LEFT, 37},       {VKEY_UP, 38},         {VKEY_RIGHT, 39},
    {VKEY_DOWN, 40},      {VKEY_PAGEUP, 33},     {VKEY_PAGEDOWN, 34},   {VKEY_SELECT, 41},
    {VKEY_PRINT, 42},     {VKEY_SNAPSHOT, 44},   {VKEY_INSERT, 45},     {VKEY_DELETE, 46},
    {VKEY_HELP, 47},      {VKEY_NUMPAD0, 96},    {VKEY_NUMPAD1, 97},    {VKEY_NUMPAD2, 98},
    {VKEY_NUMPAD3, 99},   {VKEY_NUMPAD4, 100},   {VKEY_NUMPAD5, 101},   {VKEY_NUMPAD6, 102},
    {VKEY_NUMPAD7, 103},  {VKEY_NUMPAD8, 104},   {VKEY_NUMPAD9, 105},   {VKEY_MULTIPLY, 106},
    {VKEY_ADD, 107},      {VKEY_SEPARATOR, 108}, {VKEY_SUBTRACT, 109},  {VKEY_DECIMAL, 110},
    {VKEY_DIVIDE, 111},   {VKEY_F1, 112},        {VKEY_F2, 113},        {VKEY_F3, 114},
    {VKEY_F4, 115},       {VKEY_F5, 116},        {VKEY_F6, 117},        {VKEY_F7, 118},
    {VKEY_F8, 119},       {VKEY_F9, 120},        {VKEY_F10, 121},       {VKEY_F11, 122},
    {VKEY_F12, 123},      {VKEY_NUMLOCK, 144},   {VKEY_SCROLL, 145},    {VKEY_SHIFT, 16},
    {VKEY_CONTROL, 17},   {VKEY_ALT, 18},        {VKEY_EQUALS, 57},
}};

// The Windows codes of the digit keys '0' to '9'.
constexpr std::uint32_t kFirstDigitCode = 48;
constexpr std::uint32_t kLastDigitCode = 57;

} // namespace

std::uint32_t windowsKeyCodeOf(const VstKeyCode& key) noexcept
{
    // A linear search over the 55 pairs in which the first pair with a matching virtual key gives
    // the code; only the key's virt field is read, so its character and modifiers never change the
    // result.
    for (const auto& [virt, code] : kKeyCodes) {
        if (key.virt == virt) {
            return code;
        }
    }
    return 0; // a character key, next, enter, or no key
}

VstKeyCode keyOfWindowsKeyCode(std::uint32_t code) noexcept
{
    // Code 0 stands for no key, so it gives the empty key before any search.
    if (code == 0) {
        return {};
    }
    // Digits are tested before the table, so 57, which the table also gives to equals, arrives as
    // '9'. For example, 52 gives the character '0' + 4, that is '4', with no virtual key.
    if (code >= kFirstDigitCode && code <= kLastDigitCode) {
        return VstKeyCode{static_cast<std::int32_t>('0' + (code - kFirstDigitCode)), 0, 0};
    }
    // The reverse search gives the virtual key of the first pair with this code; a code in no pair
    // falls through to the empty key.
    for (const auto& [virt, ownCode] : kKeyCodes) {
        if (ownCode == code) {
            return VstKeyCode{0, virt, 0};
        }
    }
    return {};
}

} // namespace aaxeditor
