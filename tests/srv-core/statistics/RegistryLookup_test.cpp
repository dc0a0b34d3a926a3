/*
 * Tests registry look-ups against a registry given as .reg-style text, which ScopedRegistryFile
 * installs for as long as it lives. readRegistryString must match key and value names without
 * regard to case, find only text values, and leave its out text untouched whenever it fails.
 * readClientId must hand back the product key's "aNumber" text as it stands. When that value is
 * absent, not text, or unreadable, it must instead make a new "digits-digits-digits" id on each
 * call.
 */
#include "ClientId.h"
#include "RegistryLookup.h"

#include "ScopedRegistryFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

namespace
{
// Builds one .reg line holding a text value of length 'v' characters; for example, ("Fits259",
// 259) gives a text of 259 v's.
std::string textValueLine(const std::string& name, std::size_t length)
{
    return "\"" + name + "\"=\"" + std::string(length, 'v') + "\"\n";
}

// One product key with values of each kind and length around the 520-byte query buffer.
const std::string kProductKeyFile = "[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n"
                                    "\"Text\"=\"abc\"\n"
                                    "\"Empty\"=\"\"\n"
                                    "\"Number\"=dword:0000002a\n" +
                                    textValueLine("Fits259", 259) + textValueLine("Over260", 260) +
                                    textValueLine("Over300", 300);

// found is the expected return; text is what the out parameter should hold afterwards, which stays
// "unchanged" on every failing case.
struct LookupCase
{
    const char* name;
    std::u16string keyPath;
    std::u16string valueName;
    bool found;
    std::u16string text; // the out text afterwards
};

std::ostream& operator<<(std::ostream& out, const LookupCase& testCase)
{
    return out << testCase.name;
}

// Each case gets its own registry file as a fixture member, so it is installed before the test
// body runs and removed with the fixture.
class ReadRegistryString : public testing::TestWithParam<LookupCase>
{
protected:
    ScopedRegistryFile file_{kProductKeyFile};
};

TEST_P(ReadRegistryString, FindsOnlyTextValuesThatFitTheBuffer)
{
    const LookupCase& c = GetParam();
    // Seeded with a marker so the test can see whether a failed look-up wrote to it.
    std::u16string text = u"unchanged";
    EXPECT_EQ(readRegistryString(c.keyPath, c.valueName, text, true), c.found);
    EXPECT_EQ(text, c.text);
}

const std::u16string kProductKey = u"Software\\Brannock\\Mv6n";

// 520 bytes hold 260 UTF-16 units, so a text fits only up to 259 units plus its terminating null,
// as the Fits259 and Over260 cases expect. The MissingKey case names the parent of the product
// key, which holds no values of its own.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadRegistryString,
    testing::Values(LookupCase{"Text", kProductKey, u"Text", true, u"abc"},
                    LookupCase{"EmptyText", kProductKey, u"Empty", true, u""},
                    LookupCase{"NamesIgnoreCase", u"SOFTWARE\\brannock\\MV6N", u"TEXT", true, u"abc"},
                    LookupCase{"NumberIsNoText", kProductKey, u"Number", false, u"unchanged"},
                    LookupCase{"TextOf259UnitsFits", kProductKey, u"Fits259", true, std::u16string(259, u'v')},
                    LookupCase{"TextOf260UnitsIsTooLarge", kProductKey, u"Over260", false, u"unchanged"},
                    LookupCase{"TextOf300UnitsIsTooLarge", kProductKey, u"Over300", false, u"unchanged"},
                    LookupCase{"MissingValue", kProductKey, u"Nothing", false, u"unchanged"},
                    LookupCase{"MissingKey", u"Software\\Brannock", u"Text", false, u"unchanged"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// One line that is not .reg syntax makes the whole file unreadable, so even the "Text" value
// written above it is not found.
TEST(ReadRegistryStringFile, AMalformedFileFindsNothing)
{
    const ScopedRegistryFile file(kProductKeyFile + "garbage\n");
    std::u16string text = u"unchanged";
    EXPECT_FALSE(readRegistryString(kProductKey, u"Text", text, false));
    EXPECT_EQ(text, u"unchanged");
}

// "digits-digits-digits", each part below 1000000.
void expectRandomIdShape(const std::string& id)
{
    // regex_match must match the entire id, so any text before or after the three groups fails;
    // the id is streamed into the message on failure.
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(id, parts, std::regex("([0-9]{1,6})-([0-9]{1,6})-([0-9]{1,6})"))) << id;
}

// The stored id holds a non-ASCII letter and a four-byte character, so the test checks that the
// bytes come back unchanged through both overloads.
TEST(ReadClientId, TakesTheRegistryValueUnchanged)
{
    const ScopedRegistryFile file("[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n"
                                  "\"aNumber\"=\"Caf\xC3\xA9-42 \xF0\x9F\x8E\xB5\"\n");
    std::string id = "stale";
    EXPECT_TRUE(readClientId(id));
    EXPECT_EQ(id, "Caf\xC3\xA9-42 \xF0\x9F\x8E\xB5");
    EXPECT_EQ(readClientId(), id);
}

// A registry file in which readClientId finds no usable "aNumber" text.
struct MissingIdCase
{
    const char* name;
    const char* registryFile;
};

std::ostream& operator<<(std::ostream& out, const MissingIdCase& testCase)
{
    return out << testCase.name;
}

class ReadClientIdWithoutValue : public testing::TestWithParam<MissingIdCase>
{
};

// No random id is kept between calls: the second call yields a different id from the first.
TEST_P(ReadClientIdWithoutValue, MakesAFreshRandomIdEachTime)
{
    const ScopedRegistryFile file(GetParam().registryFile);
    // Seeded with text that does not fit the id's shape, so a passing shape check proves the value
    // was overwritten.
    std::string first = "stale-stale";
    EXPECT_TRUE(readClientId(first));
    expectRandomIdShape(first);
    const std::string second = readClientId();
    expectRandomIdShape(second);
    EXPECT_NE(first, second);
}

// These cases cover four ways the id is missing: an empty file, another value only, the value
// stored as a dword, and a valid value in a file that a bad line makes unreadable.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadClientIdWithoutValue,
    testing::Values(MissingIdCase{"EmptyFile", ""},
                    MissingIdCase{"OtherValuesOnly", "[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n\"x\"=\"1\"\n"},
                    MissingIdCase{"ValueIsANumber",
                                  "[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n\"aNumber\"=dword:7\n"},
                    MissingIdCase{"MalformedFile",
                                  "[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n\"aNumber\"=\"7\"\nbad\n"}),
    [](const testing::TestParamInfo<MissingIdCase>& info) { return std::string(info.param.name); });
} // namespace
