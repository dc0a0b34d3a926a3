#pragma once

#include <string>
#include <string_view>

// Percent-encoding of payload texts, byte by byte over UTF-8: "a"-"z", "A"-"Z", "0"-"9" and
// "-" "." "_" "~" pass unchanged; every other byte (each byte of a multi-byte character and NUL
// included) becomes "%" and two upper-case hexadecimal digits, a blank thus "%20". Reentrant.

// Keeps "&" and "=" as well, so a whole parameter list keeps its structure:
// "&ua=Mozilla / 5.0 (Windows NT 10.0)" -> "&ua=Mozilla%20%2F%205.0%20%28Windows%20NT%2010.0%29".
std::string percentEncode(std::string_view text);

// Encodes one parameter value: "&" and "=" become "%26" and "%3D", so a value can never add or
// split parameters.
std::string percentEncodeValue(std::string_view value);
