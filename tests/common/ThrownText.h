#pragma once

#include <string>

// The text that call throws as a const char* (the framework's failure form),
// or "" when it throws nothing. Other exceptions pass through to the test.
template <class Call>
std::string ThrownText(Call&& call)
{
    try
    {
        call();
    }
    catch (const char* text)
    {
        return text;
    }
    return "";
}
