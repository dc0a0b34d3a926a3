#pragma once

// What the AAX tests share: where the bundle is, a host that has loaded, started and described it,
// and four-character codes computed on their own (not with the library's helper).

#include "FakeAaxHost.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// A fake host that has loaded the bundle, started it with its assertion service and received a
// complete description.
class DescribedBundle : public testing::Test {
protected:
    void SetUp() override
    {
        host.startup();
        ASSERT_EQ(host.describe(), mivoaax::kSuccess);
    }

    fakeaax::FakeAaxHost host{bundleLibrary()};
};

} // namespace aaxtest
