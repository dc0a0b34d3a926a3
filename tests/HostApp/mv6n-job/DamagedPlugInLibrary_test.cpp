// MivoHost's start-up with a libMv6n.so that does not hold every part its ELF headers name, as an
// interrupted copy leaves it: refused with its path and cause, in a box and on standard error, where
// the system's loader would map past the file's end and the program die of SIGBUS. Copies of the
// library built beside the tests, cut short or with one header field changed.
#include "ElfFileCheck.h"
#include "HostHome.h"
#include "IErrorBox.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<char>;

class RecordingErrorBox : public IErrorBox
{
public:
    void showErrorBox(const std::string& caption, const std::string& text) override
    {
        shown.push_back(caption + "|" + text);
    }
    std::vector<std::string> shown;
};

Bytes builtLibrary()
{
    Bytes bytes(std::filesystem::file_size(MIVO_MV6N_LIBRARY));
    std::ifstream(MIVO_MV6N_LIBRARY, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

template <typename T>
T fieldAt(const Bytes& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <typename T>
void setFieldAt(Bytes& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Where the first PT_LOAD entry of the program header table starts.
std::size_t firstLoadEntry(const Bytes& bytes)
{
    const auto header = fieldAt<Elf64_Ehdr>(bytes, 0);
    for (std::size_t index = 0; index < header.e_phnum; ++index) {
        const std::size_t entry = header.e_phoff + index * sizeof(Elf64_Phdr);
        if (fieldAt<Elf64_Phdr>(bytes, entry).p_type == PT_LOAD) {
            return entry;
        }
    }
    ADD_FAILURE() << "no LOAD segment";
    return header.e_phoff;
}

// "segment <n> (LOAD)" for the first PT_LOAD entry.
std::string firstLoadSegment(const Bytes& bytes)
{
    const auto header = fieldAt<Elf64_Ehdr>(bytes, 0);
    return "segment " + std::to_string((firstLoadEntry(bytes) - header.e_phoff) / sizeof(Elf64_Phdr)) + " (LOAD)";
}

struct DamageCase
{
    std::string name;
    // Makes the damaged copy out of the library's bytes.
    std::function<void(Bytes&)> damage;
    // The start of the cause after "<path>: ".
    std::function<std::string(const Bytes& whole)> cause;
};

// The cause up to the part named, for a file of fileBytes bytes; which segment, and where it ends,
// depends on the build.
std::string cutCause(std::size_t fileBytes, const std::string& part)
{
    return "damaged or cut short: the file holds " + std::to_string(fileBytes) + " bytes, its " + part;
}

void PrintTo(const DamageCase& damage, std::ostream* out)
{
    *out << damage.name;
}

DamageCase cutTo(std::size_t kept)
{
    return {"CutTo" + std::to_string(kept), [kept](Bytes& bytes) { bytes.resize(kept); },
            [kept](const Bytes&) { return cutCause(kept, "segment "); }};
}

class PlugInLibraryFile : public HostHome
{
};

class DamagedPlugInLibrary : public PlugInLibraryFile, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedPlugInLibrary, IsRefusedWithItsPathAndCause)
{
    const Bytes whole = builtLibrary();
    ASSERT_GT(whole.size(), 2u * 1024 * 1024) << "the library is larger than every cut";
    Bytes damaged = whole;
    GetParam().damage(damaged);
    const std::string path = home / "damaged/libMv6n.so";
    std::filesystem::create_directories(home / "damaged");
    std::ofstream(path, std::ios::binary).write(damaged.data(), static_cast<std::streamsize>(damaged.size()));

    RecordingErrorBox errors;
    PluginHostOptions options;
    options.libraryPath = path;
    options.lockFolder = home / "run";
    PluginHost host(&errors, options);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host.start(), kStartupFailedExitCode);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(host.effect(), nullptr);
    const std::string cause = GetParam().cause(whole);
    ASSERT_EQ(errors.shown.size(), 1u);
    const std::string& shown = errors.shown[0];
    EXPECT_EQ(shown.rfind("Mv6n Sonequal|Can not load the plugin file! \n" + path + ": " + cause, 0), 0u) << shown;
    EXPECT_NE(shown.find("\nThe application will close."), std::string::npos) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2) << "the cause on one line of its own: " << shown;
    EXPECT_EQ(said.rfind("MivoHost: cannot load libMv6n.so: " + path + ": " + cause, 0), 0u) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Copies, DamagedPlugInLibrary,
    testing::Values(
        cutTo(5 * 1024), cutTo(200 * 1024), cutTo(1024 * 1024),
        DamageCase{"CutInsideItsHeader", [](Bytes& bytes) { bytes.resize(40); },
                   [](const Bytes&) { return std::string("damaged or cut short: the file holds 40 bytes, less than its ELF header"); }},
        DamageCase{"LastBytesCutOff", [](Bytes& bytes) { bytes.resize(bytes.size() - 100); },
                   [](const Bytes& whole) { return cutCause(whole.size() - 100, "section header table ends at byte "); }},
        DamageCase{"ProgramHeaderTablePastTheEnd",
                   [](Bytes& bytes) { setFieldAt<std::uint64_t>(bytes, offsetof(Elf64_Ehdr, e_phoff), bytes.size() - 100); },
                   [](const Bytes& whole) { return cutCause(whole.size(), "program header table ends at byte "); }},
        DamageCase{"ProgramHeaderEntriesOfAnotherSize",
                   [](Bytes& bytes) { setFieldAt<std::uint16_t>(bytes, offsetof(Elf64_Ehdr, e_phentsize), 32); },
                   [](const Bytes&) { return std::string("damaged ELF header: its program header table's entries are 32 bytes, not 56"); }},
        DamageCase{"LoadSegmentLongerThanTheFile",
                   [](Bytes& bytes) {
                       setFieldAt<std::uint64_t>(bytes, firstLoadEntry(bytes) + offsetof(Elf64_Phdr, p_filesz),
                                                 bytes.size() + 4096);
                   },
                   [](const Bytes& whole) {
                       const auto load = fieldAt<Elf64_Phdr>(whole, firstLoadEntry(whole));
                       return cutCause(whole.size(), firstLoadSegment(whole) + " ends at byte " +
                                                         std::to_string(load.p_offset + whole.size() + 4096));
                   }},
        DamageCase{"LoadSegmentOffsetPastAnySize",
                   [](Bytes& bytes) {
                       setFieldAt<std::uint64_t>(bytes, firstLoadEntry(bytes) + offsetof(Elf64_Phdr, p_offset),
                                                 ~std::uint64_t{0} - 4095);
                   },
                   [](const Bytes& whole) {
                       return cutCause(whole.size(), firstLoadSegment(whole) + " ends past any file size");
                   }},
        DamageCase{"SectionHeaderTablePastTheEnd",
                   [](Bytes& bytes) { setFieldAt<std::uint64_t>(bytes, offsetof(Elf64_Ehdr, e_shoff), bytes.size()); },
                   [](const Bytes& whole) { return cutCause(whole.size(), "section header table ends at byte "); }},
        DamageCase{"MoreSectionsThanTheFileHolds",
                   [](Bytes& bytes) { setFieldAt<std::uint16_t>(bytes, offsetof(Elf64_Ehdr, e_shnum), 0xfeff); },
                   [](const Bytes& whole) { return cutCause(whole.size(), "section header table ends at byte "); }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// The library as built holds every part: the check lets it through and it loads.
TEST_F(PlugInLibraryFile, WholeLibraryPassesTheCheckAndLoads)
{
    EXPECT_EQ(elfFileFaultAt(MIVO_MV6N_LIBRARY), "");
    RecordingErrorBox errors;
    PluginHostOptions options;
    options.libraryPath = MIVO_MV6N_LIBRARY;
    options.lockFolder = home / "run";
    PluginHost host(&errors, options);
    EXPECT_EQ(host.start(), 0);
    EXPECT_NE(host.effect(), nullptr);
    EXPECT_TRUE(errors.shown.empty());
    host.shutdown();
}

// Files the loader refuses by itself, before it maps anything, are left to it: its own reason.
TEST(ElfFileCheck, LeavesFilesThatAreNoElfFileOfThisMachineToTheLoader)
{
    const std::vector<std::string> files = {"", "\x7f" "EL", std::string(4096, 'x'),
                                            std::string("\x7f" "ELF\x01\x01\x01", 7) + std::string(100, '\0'),
                                            std::string("\x7f" "ELF\x02\x02\x01", 7) + std::string(100, '\0')};
    for (const std::string& file : files) {
        const ElfBytesAt readAt = [&file](std::uint64_t offset, void* out, std::size_t count) {
            if (offset > file.size() || count > file.size() - offset)
                return false;
            std::memcpy(out, file.data() + offset, count);
            return true;
        };
        EXPECT_EQ(elfFileFault(readAt, file.size()), "") << file.size();
    }
}

}  // namespace
