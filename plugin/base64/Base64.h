#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Base64 with the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/"), "=" padding and no
// line breaks. Carries the plug-in's own state bytes in its state document and the plug-in state
// in MivoHost's settings file.
//
// Pure functions; safe on any thread. Both allocate their result (may throw std::bad_alloc).

// Every 3 bytes give 4 characters, most significant bits first; a final 1 or 2 bytes are padded
// with zero bits to 2 or 3 characters followed by "==" or "=". length 0 (bytes may then be null)
// gives the empty text.
std::string EncodeBase64(const unsigned char* bytes, std::size_t length);

// Decodes from the start up to the first "=" or the first character outside the alphabet (a
// blank or a line break ends the data too). Every complete group of 4 characters gives 3 bytes; a
// final group of 2 or 3 characters gives 1 or 2 bytes, a final single character none. Nothing is
// an error: the result is whatever was decoded up to the stop.
std::vector<unsigned char> DecodeBase64(const std::string& text);
