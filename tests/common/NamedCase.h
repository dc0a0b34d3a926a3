#pragma once

// The cases of parameterised tests carry a name: the test's name, and what a failure
// prints for the case.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace mivotest {

struct NamedCase {
    std::string name;
};

// Found through the case's base class, so every case prints as its name.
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

} // namespace mivotest
