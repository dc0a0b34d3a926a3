#include "AnsiText.h"

#include "TextConversion.h"

#include <string_view>

std::u16string acpToWide(const std::string& ansi)
{
    return *win32::utf8ToUtf16(std::string_view(ansi.c_str()), win32::InvalidUtf8::Replace);
}

std::string wideToAcp(const std::u16string& wide)
{
    return win32::utf16ToUtf8(std::u16string_view(wide.c_str()));
}
