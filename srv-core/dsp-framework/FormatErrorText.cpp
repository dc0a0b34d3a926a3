#include "FormatErrorText.h"

#include <cstdarg>
#include <cstdio>

namespace
{
struct ErrorTextBuffers
{
    char first[kErrorTextBufferBytes] = {};
    char second[kErrorTextBufferBytes] = {};
    // The buffer used last; starts at the first so that the first text lands in the second.
    char* last = first;
};

thread_local ErrorTextBuffers buffers;

const char* formatAlternating(const char* format, ...)
{
    char* target = (buffers.last == buffers.first) ? buffers.second : buffers.first;
    buffers.last = target;

    va_list arguments;
    va_start(arguments, format);
    // vsnprintf's size counts the terminating zero: at most 4095 characters are written.
    std::vsnprintf(target, kErrorTextBufferBytes, format, arguments);
    va_end(arguments);
    target[kErrorTextBufferBytes - 1] = '\0';
    return target;
}
} // namespace

const char* FormatErrorText(const char* format, const char* text)
{
    return formatAlternating(format, text);
}

const char* FormatErrorText(const char* format, const char* text, int number)
{
    return formatAlternating(format, text, number);
}

const char* FormatErrorText(const char* format, const char* text, double number)
{
    return formatAlternating(format, text, number);
}

const char* FormatErrorText(const char* format, const char* text, const char* secondText)
{
    return formatAlternating(format, text, secondText);
}
