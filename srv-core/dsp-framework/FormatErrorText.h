#pragma once

// Formats the framework's error texts that carry a placeholder.
//
// The result lives in one of two 4096-byte buffers used alternately, so a
// formatted text stays intact until the second following call: a handler can
// format its own message around a text it caught. Longer texts are cut to
// 4095 characters. The buffers belong to the calling thread, so plug-in
// instances running on different threads never write into each other's texts.
//
// Not real-time safe in the sense of "never called while processing": it does
// not allocate, but it is only used on failure paths.

const char* FormatErrorText(const char* format, const char* text);
const char* FormatErrorText(const char* format, const char* text, int number);
const char* FormatErrorText(const char* format, const char* text, double number);
const char* FormatErrorText(const char* format, const char* text, const char* secondText);

// Size of each formatting buffer in bytes, terminating zero included.
inline constexpr int kErrorTextBufferBytes = 4096;
