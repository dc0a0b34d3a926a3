#pragma once

#include <concepts>
#include <ostream>

// The cases of parameterised tests are structs with a name member, in each
// test file's unnamed namespace; gtest prints a case as its name.
template <class Case>
concept NamedTestCase = std::convertible_to<decltype(Case::name), const char*>;

// In the includer's unnamed namespace, where lookup by argument finds it.
namespace
{
template <NamedTestCase Case>
std::ostream& operator<<(std::ostream& out, const Case& testCase)
{
    return out << testCase.name;
}
} // namespace
