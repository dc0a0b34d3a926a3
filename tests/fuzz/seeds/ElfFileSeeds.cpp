// Small 64-bit ELF shared objects laid out as a linker lays them out: two LOAD segments and a
// DYNAMIC one, a section table with a .bss that has no bytes in the file; the same cut short, with
// its segment count in the section table's first entry, and without a section table; and headers
// of the same file built for other machines (i386, AArch64, big-endian PowerPC64) or of an
// executable.
#include "SeedFolder.h"

#include <elf.h>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kSectionTable = 0x300;

template <typename T>
void put(Bytes& bytes, std::uint64_t offset, const T& value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

Bytes sharedObject()
{
    Bytes bytes(kSectionTable + 4 * sizeof(Elf64_Shdr), 0);
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_shoff = kSectionTable;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 3;
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = 4;
    put(bytes, 0, header);

    const Elf64_Phdr segments[] = {
        {PT_LOAD, PF_R | PF_X, 0, 0, 0, 0x200, 0x200, 0x1000},
        {PT_LOAD, PF_R | PF_W, 0x200, 0x1200, 0x1200, 0x100, 0x300, 0x1000},
        {PT_DYNAMIC, PF_R | PF_W, 0x280, 0x1280, 0x1280, 0x40, 0x40, 8},
    };
    for (std::size_t index = 0; index < 3; ++index)
        put(bytes, header.e_phoff + index * sizeof(Elf64_Phdr), segments[index]);

    const Elf64_Shdr sections[] = {
        {},
        {0, SHT_PROGBITS, SHF_ALLOC | SHF_EXECINSTR, 0x100, 0x100, 0x100, 0, 0, 16, 0},
        {0, SHT_NOBITS, SHF_ALLOC | SHF_WRITE, 0x1300, 0x300, 0x1000, 0, 0, 32, 0},
        {0, SHT_DYNAMIC, SHF_ALLOC | SHF_WRITE, 0x1280, 0x280, 0x40, 0, 0, 8, 16},
    };
    for (std::size_t index = 0; index < 4; ++index)
        put(bytes, kSectionTable + index * sizeof(Elf64_Shdr), sections[index]);
    return bytes;
}

} // namespace

void writeElfFileSeeds(const SeedFolder& seeds)
{
    const Bytes whole = sharedObject();
    seeds.write("shared-object.elf", whole);

    seeds.write("cut-short.elf", Bytes(whole.begin(), whole.begin() + 0x180));

    Bytes counted = whole;
    put<Elf64_Half>(counted, offsetof(Elf64_Ehdr, e_phnum), PN_XNUM);
    put<Elf64_Word>(counted, kSectionTable + offsetof(Elf64_Shdr, sh_info), 3);
    seeds.write("segment-count-in-section-table.elf", counted);

    Bytes i386 = whole;
    i386[EI_CLASS] = ELFCLASS32;
    put<Elf64_Half>(i386, offsetof(Elf64_Ehdr, e_machine), EM_386);
    seeds.write("built-for-i386.elf", i386);

    Bytes aarch64 = whole;
    put<Elf64_Half>(aarch64, offsetof(Elf64_Ehdr, e_machine), EM_AARCH64);
    seeds.write("built-for-aarch64.elf", aarch64);

    // The machine in the file's own byte order, most significant byte first.
    Bytes bigEndian = whole;
    bigEndian[EI_DATA] = ELFDATA2MSB;
    bigEndian[offsetof(Elf64_Ehdr, e_machine)] = 0;
    bigEndian[offsetof(Elf64_Ehdr, e_machine) + 1] = EM_PPC64;
    seeds.write("built-for-big-endian-powerpc64.elf", bigEndian);

    Bytes executable = whole;
    put<Elf64_Half>(executable, offsetof(Elf64_Ehdr, e_type), ET_EXEC);
    seeds.write("executable.elf", executable);

    Bytes unsectioned(whole.begin(), whole.begin() + kSectionTable);
    put<Elf64_Off>(unsectioned, offsetof(Elf64_Ehdr, e_shoff), 0);
    put<Elf64_Half>(unsectioned, offsetof(Elf64_Ehdr, e_shnum), 0);
    seeds.write("no-section-table.elf", unsectioned);
}
