#pragma once

// What the AAX tests share: where the bundle is, named parameterised cases, and four-character
// codes computed on their own (not with the library's helper).

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace aaxtest {

inline const char* bundleLibrary()
{
    return MIVO_AAX_LIBRARY;
}

// The code's big-endian value as a decimal property value: "SrvK" -> 0x5372764B.
inline std::string codeValue(const char (&text)[5])
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value * 256 + static_cast<unsigned char>(text[i]);
    }
    return std::to_string(static_cast<std::int32_t>(value));
}

struct NamedCase {
    std::string name;
};

inline std::ostream& operator<<(std::ostream& out, const NamedCase& c)
{
    return out << c.name;
}

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace aaxtest
