#pragma once

// A process locale with a decimal comma, for the tests that numbers written
// to and read from files do not follow the process locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// Switches the whole process to de_DE.UTF-8, built beside the tests when the
// system has no such locale; false when neither exists.
inline bool switchToCommaLocale()
{
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr)
    {
        return true;
    }
    setenv("LOCPATH", MIVO_TEST_LOCALE_DIR, 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

inline const char* const commaLocaleMissingText =
    "the de_DE.UTF-8 locale is not available (install the Debian package 'locales' or run: localedef -i de_DE "
    "-f UTF-8 de_DE.UTF-8)";

// Runs a test in the comma locale and restores the C locale when it ends.
class CommaLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!switchToCommaLocale())
        {
            GTEST_SKIP() << commaLocaleMissingText;
        }
    }

    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};
