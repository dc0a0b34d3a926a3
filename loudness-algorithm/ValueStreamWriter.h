#pragma once

#include "SRDataObject.h"

#include <vector>

// Writes a value in the value byte stream that SRDataQueue::ReadDataObject
// reads: type code, number of dimensions, the dimensions, then the elements,
// every number an 8-byte big-endian IEEE double and every text its bytes and
// one 0 byte. The modes of the loudness algorithm keep their settings in
// this form.
//
// Writes text (type 1) and number (type 2) values of any shape, the only
// kinds a mode stores. A value of another type, or a text that holds a 0
// byte (the reader would end it there), throws std::invalid_argument and
// leaves bytes as it was.
//
// Allocates; for building constant data, not for the processing thread.
void AppendValueStream(const SRDataObject& value, std::vector<unsigned char>& bytes);
