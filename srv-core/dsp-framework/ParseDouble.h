#pragma once

#include <string>

// Reads a decimal number from the start of text, the way "%lf" of the
// standard formatted input does (leading blanks skipped), always in the C
// locale so a host's locale cannot turn "0.05" into 0.
//
// A text with no number at its start gives 0.0. An empty or all-blank text
// has nothing to convert: it throws a pointer to a newly allocated
// std::exception, which whoever catches it must delete.
double ParseDouble(const std::string& text);
