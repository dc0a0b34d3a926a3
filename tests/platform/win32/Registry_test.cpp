/*
 * Tests the reader of a text registry export whose path comes from the environment.
 * RegistryKey::openLocalMachine reads the file again on each open, matches the root, key segments
 * and value names without ASCII case, and hands back a key that keeps what it read.
 * ScopedRegistryFile supplies the file's text for one test, and textOf and numberOf wrap
 * queryValue to pick a value of one type. A single malformed line, a file above one mebibyte, or a
 * path that is not a regular file leaves every key unopened. registryFilePath chooses the path
 * from its own variable, then XDG_CONFIG_HOME, then HOME.
 */
#include "Registry.h"

#include "ScopedEnvironment.h"
#include "ScopedRegistryFile.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using win32::RegistryKey;
using win32::RegistryValue;
using win32::RegistryValueType;

// Answers nothing both for a missing value and for a value that is a number, so a type mix-up
// fails the comparison.
std::optional<std::u16string> textOf(const RegistryKey& key, std::u16string_view name)
{
    const std::optional<RegistryValue> value = key.queryValue(name);
    if (!value || value->type != RegistryValueType::String)
        return std::nullopt;
    return value->text;
}

// Answers nothing for a missing value and for a value that is text.
std::optional<std::uint32_t> numberOf(const RegistryKey& key, std::u16string_view name)
{
    const std::optional<RegistryValue> value = key.queryValue(name);
    if (!value || value->type != RegistryValueType::Number)
        return std::nullopt;
    return value->number;
}

TEST(Registry, ReadsTextsAndNumbersOfAnExport)
{
    // Covers comments, blank lines, spaces around the parts of a line, escaped quotes and
    // backslashes, dword values of varying digit counts, an empty text, an unnamed value written
    // as @, and a second key whose same-named value must not leak into the first.
    const ScopedRegistryFile file("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                                  "\r\n"
                                  "; the product\r\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\r\n"
                                  "\"aNumber\"=\"12-34-56\"\r\n"
                                  "  \"Quoted\" = \"say \\\"hi\\\" C:\\\\dir\"  \r\n"
                                  "\"Port\"=dword:000001BB\r\n"
                                  "\"Small\"=dword:a\r\n"
                                  "\"Empty\"=\"\"\r\n"
                                  "\"Accented\"=\"Caf\xC3\xA9 \xF0\x9F\x8E\xB5\"\r\n"
                                  "@=\"unnamed\"\r\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                                  "\"aNumber\"=\"other\"\r\n");
    const std::optional<RegistryKey> key = RegistryKey::openLocalMachine(u"Software\\Brannock\\Mv6n");
    ASSERT_TRUE(key);
    EXPECT_EQ(textOf(*key, u"aNumber"), u"12-34-56");
    EXPECT_EQ(textOf(*key, u"Quoted"), u"say \"hi\" C:\\dir");
    // dword digits are hexadecimal: 1BB is 1*256 + 11*16 + 11 = 443, and a lone a is 10.
    EXPECT_EQ(numberOf(*key, u"Port"), 443u);
    EXPECT_EQ(numberOf(*key, u"Small"), 10u);
    EXPECT_EQ(textOf(*key, u"Empty"), u"");
    EXPECT_EQ(textOf(*key, u"Accented"), u"Caf\u00E9 \U0001F3B5");
    EXPECT_EQ(textOf(*key, u""), u"unnamed");
    EXPECT_EQ(key->queryValue(u"Missing"), std::nullopt);
    // A number's data is four bytes. A text's size counts two-byte units including the terminator,
    // so 12-34-56 gives (8 + 1) * 2 = 18.
    EXPECT_EQ(key->queryValue(u"Port")->dataSizeInBytes(), 4u);
    EXPECT_EQ(key->queryValue(u"aNumber")->dataSizeInBytes(), 18u); // eight units and the NUL

    // A path that only leads to a listed key does not open: only paths with a header line of their
    // own do.
    EXPECT_EQ(RegistryKey::openLocalMachine(u"Software\\Brannock"), std::nullopt);
    EXPECT_EQ(textOf(*RegistryKey::openLocalMachine(u"Software\\Other"), u"aNumber"), u"other");
}

TEST(Registry, NamesCompareWithoutAsciiCase)
{
    // The root, every segment and the value name all differ only in ASCII case from the query.
    const ScopedRegistryFile file("[hkey_local_machine\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
                                  "\"CurrentVersion\"=\"6.1\"\n");
    const std::optional<RegistryKey> key =
        RegistryKey::openLocalMachine(u"software\\microsoft\\WINDOWS NT\\currentversion");
    ASSERT_TRUE(key);
    EXPECT_EQ(textOf(*key, u"CURRENTVERSION"), u"6.1");
}

TEST(Registry, LaterLinesWinAndRepeatedKeysJoin)
{
    // K and k are the same key, so their values merge. The later A replaces a, while b and c, each
    // set once, survive the header for another key in between.
    const ScopedRegistryFile file("[HKEY_LOCAL_MACHINE\\K]\n"
                                  "\"a\"=\"first\"\n"
                                  "\"b\"=dword:1\n"
                                  "[HKEY_LOCAL_MACHINE\\Elsewhere]\n"
                                  "[HKEY_LOCAL_MACHINE\\k]\n"
                                  "\"A\"=\"second\"\n"
                                  "\"c\"=\"third\"\n");
    const std::optional<RegistryKey> key = RegistryKey::openLocalMachine(u"K");
    ASSERT_TRUE(key);
    EXPECT_EQ(textOf(*key, u"a"), u"second");
    EXPECT_EQ(numberOf(*key, u"b"), 1u);
    EXPECT_EQ(textOf(*key, u"c"), u"third");
}

TEST(Registry, AnOpenKeyKeepsTheValuesItWasOpenedWith)
{
    ScopedRegistryFile file("[HKEY_LOCAL_MACHINE\\K]\n\"a\"=\"before\"\n");
    const std::optional<RegistryKey> key = RegistryKey::openLocalMachine(u"K");
    // Rewriting the file after the open must not change the open key, while a fresh open reads the
    // new text.
    file.write("[HKEY_LOCAL_MACHINE\\K]\n\"a\"=\"after\"\n");
    ASSERT_TRUE(key);
    EXPECT_EQ(textOf(*key, u"a"), u"before");
    EXPECT_EQ(textOf(*RegistryKey::openLocalMachine(u"K"), u"a"), u"after");
}

TEST(Registry, AMissingOrUnreadableFileHoldsNoKeys)
{
    ScopedRegistryFile file("[HKEY_LOCAL_MACHINE\\K]\n\"a\"=\"1\"\n");
    // Both a removed file and a folder at the file's path must leave no key.
    std::filesystem::remove(file.path());
    EXPECT_EQ(RegistryKey::openLocalMachine(u"K"), std::nullopt);

    std::filesystem::create_directory(file.path());
    EXPECT_EQ(RegistryKey::openLocalMachine(u"K"), std::nullopt);
    std::filesystem::remove(file.path());
}

TEST(Registry, AFileAboveOneMebibyteReadsAsEmpty)
{
    const std::string key = "[HKEY_LOCAL_MACHINE\\K]\n\"a\"=\"1\"\n";
    // Each comment line is 1 + 1022 + 1 = 1024 bytes. The loop stops at the largest text not above
    // 1 << 20 = 1048576 bytes, so that text must still open, and one more comment puts it over the
    // limit.
    const std::string comment = ";" + std::string(1022, 'x') + "\n"; // 1024 bytes
    std::string text = key;
    while (text.size() + comment.size() <= (1u << 20))
        text += comment;
    ScopedRegistryFile file(text);
    EXPECT_TRUE(RegistryKey::openLocalMachine(u"K")) << "a file of " << text.size() << " bytes";

    file.write(text + comment);
    EXPECT_EQ(RegistryKey::openLocalMachine(u"K"), std::nullopt);
}

// What stands at the registry file's path when it is not a regular file; each is refused at once,
// without a byte read and without waiting for a writer.
struct SpecialFileCase
{
    const char* name;
    // Makes the special file, or names an existing one, and returns the path the variable is set
    // to.
    std::string (*make)(const std::filesystem::path& folder); // the path to name as the file
};

std::ostream& operator<<(std::ostream& out, const SpecialFileCase& testCase)
{
    return out << testCase.name;
}

class RegistrySpecialFile : public testing::TestWithParam<SpecialFileCase>
{
};

TEST_P(RegistrySpecialFile, IsNotReadAndDoesNotHoldTheCaller)
{
    // The folder gives the FIFO case a place of its own.
    const TemporaryDirectory folder;
    const std::string path = GetParam().make(folder.path());
    ScopedEnvironment environment;
    environment.set(win32::kRegistryFileVariable, path);

    // The open runs on its own thread so that a reader blocked on a FIFO fails the test after five
    // seconds instead of hanging the whole run.
    std::future<bool> opened =
        std::async(std::launch::async, [] { return RegistryKey::openLocalMachine(u"K").has_value(); });
    const bool returned = opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned)
    {
        // A reader hanging in the FIFO's open or read: a writer that closes at once lets it go.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_TRUE(returned) << "reading " << path << " held the caller";
    // Even an open that returns must find no key at such a path.
    EXPECT_FALSE(opened.get());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegistrySpecialFile,
    testing::Values(SpecialFileCase{"FifoWithoutWriter",
                                    [](const std::filesystem::path& folder) {
                                        // A FIFO with no writer, where an open for reading that
                                        // may block would wait forever.
                                        const std::string path = folder / "registry.reg";
                                        if (::mkfifo(path.c_str(), 0600) != 0)
                                            ADD_FAILURE() << "mkfifo " << path;
                                        return path;
                                    }},
                    SpecialFileCase{"EndlessDevice", [](const std::filesystem::path&) { return std::string("/dev/zero"); }},
                    SpecialFileCase{"Folder", [](const std::filesystem::path& folder) { return folder.string(); }}),
    [](const testing::TestParamInfo<SpecialFileCase>& info) { return std::string(info.param.name); });

// The test driver gives every test process a registry file, a configuration folder and a home of
// the build's own, so that no test reads the user's settings (a collect endpoint there would make
// tests post real hits) or writes into the user's folders.
TEST(RegistryInTests, EveryTestProcessIsSealedFromTheUsersSettings)
{
    // Each variable must be set and absolute. Where HOME is an absolute folder other than /, the
    // variable must also lie outside HOME's .config folder.
    const char* home = std::getenv("HOME");
    for (const char* name : {win32::kRegistryFileVariable, "XDG_CONFIG_HOME", "MIVOHOST_HOME"})
    {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name << " is not set for this test";
        EXPECT_EQ(value[0], '/') << name;
        if (home != nullptr && home[0] == '/' && std::string_view(home) != "/")
            EXPECT_FALSE(std::string_view(value).starts_with(std::string(home) + "/.config")) << name << "=" << value;
    }
    // The path must be the variable's value as it stands, and the key the first test read must not
    // be found in the sealed file.
    EXPECT_EQ(win32::registryFilePath(), std::getenv(win32::kRegistryFileVariable));
    EXPECT_EQ(RegistryKey::openLocalMachine(u"Software\\Brannock\\Mv6n"), std::nullopt);
}

struct MalformedCase
{
    const char* name;
    const char* line;
};

std::ostream& operator<<(std::ostream& out, const MalformedCase& testCase)
{
    return out << testCase.name;
}

class MalformedRegistryFile : public testing::TestWithParam<MalformedCase>
{
};

// One bad line anywhere makes every value of the file missing, the good ones before it included.
TEST_P(MalformedRegistryFile, ReadsAsMissingValues)
{
    // The good value comes before the bad line, so a parser that kept the values read before the
    // error would open K.
    const ScopedRegistryFile file(std::string("[HKEY_LOCAL_MACHINE\\K]\n\"good\"=\"1\"\n") + GetParam().line + "\n");
    EXPECT_EQ(RegistryKey::openLocalMachine(u"K"), std::nullopt);
}

// NumberOfNineDigits shows that dword takes at most eight hexadecimal digits, even when the extra
// digit is a leading zero. BinaryValue shows that only text and dword values are accepted.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedRegistryFile,
    testing::Values(MalformedCase{"StrayText", "hello"},
                    MalformedCase{"OtherRoot", "[HKEY_CURRENT_USER\\K]"},
                    MalformedCase{"RootAlone", "[HKEY_LOCAL_MACHINE\\]"},
                    MalformedCase{"EmptySegment", "[HKEY_LOCAL_MACHINE\\Software\\\\K]"},
                    MalformedCase{"UnclosedKey", "[HKEY_LOCAL_MACHINE\\K"},
                    MalformedCase{"UnclosedText", "\"a\"=\"1"},
                    MalformedCase{"UnknownEscape", "\"a\"=\"\\n\""},
                    MalformedCase{"TextFollowedByJunk", "\"a\"=\"1\" x"},
                    MalformedCase{"NoEqualsSign", "\"a\" \"1\""},
                    MalformedCase{"NoValue", "\"a\"="},
                    MalformedCase{"NumberOfNineDigits", "\"a\"=dword:000000001"},
                    MalformedCase{"NumberNotHexadecimal", "\"a\"=dword:12g4"},
                    MalformedCase{"NumberWithoutDigits", "\"a\"=dword:"},
                    MalformedCase{"BinaryValue", "\"a\"=hex:01,02"},
                    MalformedCase{"InvalidUtf8Text", "\"a\"=\"\xC3\x28\""},
                    MalformedCase{"InvalidUtf8Name", "\"\xED\xA0\x80\"=\"1\""}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(Registry, AValueBeforeAnyKeyIsMalformed)
{
    // A value line before any header belongs to no key and fails the whole file, like any other
    // bad line.
    const ScopedRegistryFile file("\"early\"=\"1\"\n[HKEY_LOCAL_MACHINE\\K]\n\"good\"=\"1\"\n");
    EXPECT_EQ(RegistryKey::openLocalMachine(u"K"), std::nullopt);
}

// Sets or removes environment variables for one test and puts them back afterwards.
class RegistryFilePath : public testing::Test
{
protected:
    // Records each name in kNames, with an unset variable kept as nullopt so that TearDown unsets
    // it rather than setting it empty.
    void SetUp() override
    {
        for (const char* name : kNames)
        {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }

    void TearDown() override
    {
        // Puts every variable back as it was before the test.
        for (const auto& [name, value] : saved_)
            set(name, value ? value->c_str() : nullptr);
    }

    // A null value unsets the variable; an empty string sets it empty, which registryFilePath
    // passes over just like an unset variable.
    static void set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    static constexpr const char* kNames[] = {win32::kRegistryFileVariable, "XDG_CONFIG_HOME", "HOME"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(RegistryFilePath, TheVariableComesFirstThenXdgThenHome)
{
    set(win32::kRegistryFileVariable, "/tmp/custom.reg");
    set("XDG_CONFIG_HOME", "/xdg");
    set("HOME", "/home/user");
    EXPECT_EQ(win32::registryFilePath(), "/tmp/custom.reg");

    set(win32::kRegistryFileVariable, "");
    EXPECT_EQ(win32::registryFilePath(), "/xdg/mivo/registry.reg");

    set(win32::kRegistryFileVariable, nullptr);
    set("XDG_CONFIG_HOME", "relative/config"); // not absolute: ignored
    EXPECT_EQ(win32::registryFilePath(), "/home/user/.config/mivo/registry.reg");

    set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(win32::registryFilePath(), "/home/user/.config/mivo/registry.reg");

    set("HOME", nullptr);
    EXPECT_EQ(win32::registryFilePath(), "");
    EXPECT_EQ(RegistryKey::openLocalMachine(u"K"), std::nullopt);
}
} // namespace
