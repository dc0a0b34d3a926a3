#pragma once

// A text an effect writes into a host buffer, as a named case of a parameterised test, and the
// check that it fits the host's buffer: the expected text, its terminating zero within the limit
// and no byte written past it.

#include "NamedCase.h"
#include "Vst2TestHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace mivotest {

struct Vst2TextCase : NamedCase {
    VstInt32 opcode;
    VstInt32 index;
    std::size_t limit; // characters the host's buffer holds before its zero
    std::string expected;
};

inline void expectTextFitsHostBuffer(const Vst2Effect& effect, const Vst2TextCase& c)
{
    const TextAnswer answer = effect.text(c.opcode, c.index, c.limit);
    EXPECT_EQ(answer.text, c.expected);
    EXPECT_TRUE(answer.terminated);
    EXPECT_TRUE(answer.guardIntact);
}

} // namespace mivotest
