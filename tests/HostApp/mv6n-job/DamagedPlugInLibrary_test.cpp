// MivoHost's start-up with a libMv6n.so that does not hold every part its ELF headers name, as an
// interrupted copy leaves it: refused with its path and cause, in a box and on standard error, where
// the system's loader would map past the file's end and the program die of SIGBUS. The same for one
// built for another machine, or that is no shared object, which the loader refuses with a false
// reason ("No such file or directory") or none that names the machine. Copies of the library built
// beside the tests, cut short or with header fields changed.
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
protected:
    // What MivoHost's start-up shows in its box and says on standard error with bytes as its
    // libMv6n.so (in a folder of its own): its exit status and both texts.
    struct Refusal
    {
        int status = 0;
        std::vector<std::string> shown;
        std::string said;
    };
    Refusal startWith(const Bytes& library, const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(library.data(), static_cast<std::streamsize>(library.size()));

        RecordingErrorBox errors;
        PluginHostOptions options;
        options.libraryPath = path;
        options.lockFolder = home / "run";
        PluginHost host(&errors, options);
        testing::internal::CaptureStderr();
        Refusal refusal;
        refusal.status = host.start();
        refusal.said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(host.effect(), nullptr);
        refusal.shown = errors.shown;
        return refusal;
    }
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
    const Refusal refusal = startWith(damaged, path);

    EXPECT_EQ(refusal.status, kStartupFailedExitCode);
    const std::string cause = GetParam().cause(whole);
    ASSERT_EQ(refusal.shown.size(), 1u);
    const std::string& shown = refusal.shown[0];
    EXPECT_EQ(shown.rfind("Mv6n Sonequal|Can not load the plugin file! \n" + path + ": " + cause, 0), 0u) << shown;
    EXPECT_NE(shown.find("\nThe application will close."), std::string::npos) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2) << "the cause on one line of its own: " << shown;
    EXPECT_EQ(refusal.said.rfind("MivoHost: cannot load libMv6n.so: " + path + ": " + cause, 0), 0u) << refusal.said;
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

// A library built for another machine (another class, byte order or machine), or an ELF file that
// is no shared object: refused before the loader sees it, with what it was built for and what this
// program runs on (the loader says "No such file or directory" of a 64-bit library of another
// machine, and names no machine for the others). Header fields of a copy of the library changed;
// the causes name x86-64 as this program's machine.
struct TargetCase
{
    std::string name;
    std::function<void(Bytes&)> change;
    std::string cause;  // after "<path>: "
};

void PrintTo(const TargetCase& target, std::ostream* out)
{
    *out << target.name;
}

// Class, byte order and the machine written in that byte order.
std::function<void(Bytes&)> builtFor(unsigned char elfClass, unsigned char byteOrder, std::uint16_t machine)
{
    return [=](Bytes& bytes) {
        bytes[EI_CLASS] = static_cast<char>(elfClass);
        bytes[EI_DATA] = static_cast<char>(byteOrder);
        const auto low = static_cast<char>(machine & 0xff);
        const auto high = static_cast<char>(machine >> 8);
        bytes[offsetof(Elf64_Ehdr, e_machine)] = byteOrder == ELFDATA2LSB ? low : high;
        bytes[offsetof(Elf64_Ehdr, e_machine) + 1] = byteOrder == ELFDATA2LSB ? high : low;
    };
}

std::function<void(Bytes&)> ofType(std::uint16_t type)
{
    return [type](Bytes& bytes) { setFieldAt<std::uint16_t>(bytes, offsetof(Elf64_Ehdr, e_type), type); };
}

std::string builtForCause(const std::string& target)
{
    return "built for " + target + ", but this program runs on x86-64 (64-bit, little-endian)";
}

class PlugInLibraryForAnotherTarget : public PlugInLibraryFile, public testing::WithParamInterface<TargetCase>
{
};

TEST_P(PlugInLibraryForAnotherTarget, IsRefusedNamingWhatItWasBuiltFor)
{
#if !defined(__x86_64__) || defined(__ILP32__)
    GTEST_SKIP() << "the causes name x86-64 (64-bit) as this program's machine";
#endif
    Bytes changed = builtLibrary();
    GetParam().change(changed);
    const std::string path = home / "foreign/libMv6n.so";
    const Refusal refusal = startWith(changed, path);

    EXPECT_EQ(refusal.status, kStartupFailedExitCode);
    EXPECT_EQ(refusal.shown, std::vector<std::string>{"Mv6n Sonequal|Can not load the plugin file! \n" + path + ": " +
                                                      GetParam().cause + "\nThe application will close."});
    EXPECT_EQ(refusal.said, "MivoHost: cannot load libMv6n.so: " + path + ": " + GetParam().cause + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PlugInLibraryForAnotherTarget,
    testing::Values(
        TargetCase{"I386", builtFor(ELFCLASS32, ELFDATA2LSB, EM_386), builtForCause("i386 (32-bit, little-endian)")},
        TargetCase{"Arm", builtFor(ELFCLASS32, ELFDATA2LSB, EM_ARM), builtForCause("ARM (32-bit, little-endian)")},
        TargetCase{"AArch64", builtFor(ELFCLASS64, ELFDATA2LSB, EM_AARCH64), builtForCause("AArch64 (64-bit, little-endian)")},
        TargetCase{"RiscV", builtFor(ELFCLASS64, ELFDATA2LSB, EM_RISCV), builtForCause("RISC-V (64-bit, little-endian)")},
        TargetCase{"BigEndianPowerPc64", builtFor(ELFCLASS64, ELFDATA2MSB, EM_PPC64),
                   builtForCause("PowerPC64 (64-bit, big-endian)")},
        TargetCase{"X86_64With32BitClass", builtFor(ELFCLASS32, ELFDATA2LSB, EM_X86_64),
                   builtForCause("x86-64 (32-bit, little-endian)")},
        TargetCase{"MachineWithoutAName", builtFor(ELFCLASS64, ELFDATA2LSB, 9999),
                   builtForCause("machine 9999 (64-bit, little-endian)")},
        TargetCase{"Executable", ofType(ET_EXEC), "not a shared object but an executable (ET_EXEC)"},
        TargetCase{"RelocatableObject", ofType(ET_REL), "not a shared object but a relocatable object (ET_REL)"},
        TargetCase{"CoreDump", ofType(ET_CORE), "not a shared object but a core dump (ET_CORE)"},
        TargetCase{"ClassOfNeither", [](Bytes& bytes) { bytes[EI_CLASS] = 3; },
                   "damaged ELF header: its class is 3, neither ELFCLASS32 nor ELFCLASS64"},
        TargetCase{"ByteOrderOfNeither", [](Bytes& bytes) { bytes[EI_DATA] = 0; },
                   "damaged ELF header: its byte order is 0, neither ELFDATA2LSB nor ELFDATA2MSB"}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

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

// Files that are no ELF file at all the loader refuses by itself, before it maps anything, with its
// own reason ("invalid ELF header"): they are left to it.
TEST(ElfFileCheck, LeavesFilesThatAreNoElfFileToTheLoader)
{
    const std::vector<std::string> files = {"", "\x7f" "EL", std::string(4096, 'x'),
                                            std::string("\x7f" "ELG\x02\x01\x01", 7) + std::string(100, '\0')};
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
