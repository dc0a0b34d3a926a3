/*
 * Checks the first kElfTargetBytes bytes of an ELF file against the class, byte order and machine
 * this program was compiled for, then against the shared-object type, and returns a one-line
 * reason or an empty string. elfTargetFault reads class and byte order from e_ident first, because
 * elfHalfAt decodes the 16-bit e_machine and e_type fields in the file's own byte order.
 * elfMachineName and the local text helpers only turn numbers into the words of the message. The
 * checks run in a fixed order: damaged header, then foreign target, then wrong type.
 */
#include "ElfTarget.h"

#include <elf.h>

#include <bit>

namespace {

// What this program was built for, as the loader compares it with a library's header.
constexpr unsigned char kNativeElfClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kNativeElfByteOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr std::uint16_t kNativeElfMachine = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t kNativeElfMachine = EM_386;
#elif defined(__aarch64__)
constexpr std::uint16_t kNativeElfMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr std::uint16_t kNativeElfMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t kNativeElfMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr std::uint16_t kNativeElfMachine = EM_PPC64;
#elif defined(__powerpc__)
constexpr std::uint16_t kNativeElfMachine = EM_PPC;
#elif defined(__s390__)
constexpr std::uint16_t kNativeElfMachine = EM_S390;
#elif defined(__mips__)
constexpr std::uint16_t kNativeElfMachine = EM_MIPS;
#elif defined(__loongarch__)
constexpr std::uint16_t kNativeElfMachine = EM_LOONGARCH;
#elif defined(__sparc__) && defined(__arch64__)
constexpr std::uint16_t kNativeElfMachine = EM_SPARCV9;
#elif defined(__sparc__)
constexpr std::uint16_t kNativeElfMachine = EM_SPARC;
#else
// A machine without a name here: its number is not compared (class and byte order still are).
constexpr std::uint16_t kNativeElfMachine = EM_NONE;
#endif

// e_type and e_machine, 16-bit fields in the file's own byte order.
constexpr std::size_t kElfTypeOffset = 16;
// e_ident takes 16 bytes, so e_type sits at 16 and e_machine at 18; the last byte read, 19, is the
// last of the 20 in kElfTargetBytes.
constexpr std::size_t kElfMachineOffset = 18;

// The same two bytes give different numbers by order: bytes 0x3E and 0x00 read as 0x003E with
// ELFDATA2LSB and as 0x3E00 otherwise.
std::uint16_t elfHalfAt(const unsigned char (&start)[kElfTargetBytes], std::size_t offset, unsigned char byteOrder)
{
    const auto first = static_cast<std::uint16_t>(start[offset]);
    const auto second = static_cast<std::uint16_t>(start[offset + 1]);
    return byteOrder == ELFDATA2LSB ? static_cast<std::uint16_t>(first | second << 8)
                                    : static_cast<std::uint16_t>(first << 8 | second);
}

// "x86-64 (64-bit, little-endian)".
std::string elfTargetText(const std::string& machine, unsigned char elfClass, unsigned char byteOrder)
{
    // Only ELFCLASS32 or ELFCLASS64 and the two byte orders reach here, because elfTargetFault
    // rejects any other value first, so a two-way choice covers every case.
    return machine + " (" + (elfClass == ELFCLASS64 ? "64-bit" : "32-bit") + ", " +
           (byteOrder == ELFDATA2LSB ? "little-endian" : "big-endian") + ")";
}

std::string elfTypeText(std::uint16_t type)
{
    switch (type) {
    case ET_NONE: return "a file of no type (ET_NONE)";
    case ET_REL: return "a relocatable object (ET_REL)";
    case ET_EXEC: return "an executable (ET_EXEC)";
    case ET_CORE: return "a core dump (ET_CORE)";
    // ET_DYN has no case because elfTargetFault returns before calling this for it.
    default: return "a file of ELF type " + std::to_string(type);
    }
}

}  // namespace

std::string elfMachineName(std::uint16_t machine)
{
    switch (machine) {
    case EM_386: return "i386";
    case EM_X86_64: return "x86-64";
    case EM_ARM: return "ARM";
    case EM_AARCH64: return "AArch64";
    case EM_RISCV: return "RISC-V";
    case EM_PPC: return "PowerPC";
    case EM_PPC64: return "PowerPC64";
    case EM_S390: return "IBM S/390";
    case EM_MIPS: return "MIPS";
    case EM_LOONGARCH: return "LoongArch";
    case EM_SPARC: return "SPARC";
    case EM_SPARCV9: return "SPARC V9";
    case EM_IA_64: return "IA-64";
    case EM_68K: return "Motorola 68000";
    case EM_SH: return "SuperH";
    case EM_PARISC: return "PA-RISC";
    case EM_ALPHA: return "Alpha";
    // An unnamed number is shown as it is, for example 9999 becomes "machine 9999".
    default: return "machine " + std::to_string(machine);
    }
}

std::string elfTargetFault(const unsigned char (&start)[kElfTargetBytes])
{
    // The caller has already matched the magic number, so only class and byte order are checked
    // for damage here.
    const unsigned char elfClass = start[EI_CLASS];
    const unsigned char byteOrder = start[EI_DATA];
    if (elfClass != ELFCLASS32 && elfClass != ELFCLASS64) {
        return "damaged ELF header: its class is " + std::to_string(elfClass) + ", neither ELFCLASS32 nor ELFCLASS64";
    }
    if (byteOrder != ELFDATA2LSB && byteOrder != ELFDATA2MSB) {
        return "damaged ELF header: its byte order is " + std::to_string(byteOrder) +
               ", neither ELFDATA2LSB nor ELFDATA2MSB";
    }
    // The machine is read only after the byte order is known to be one of the two, so elfHalfAt
    // never guesses.
    const std::uint16_t machine = elfHalfAt(start, kElfMachineOffset, byteOrder);
    // For example, a 64-bit little-endian AArch64 library in an x86-64 build matches in class and
    // order but fails on the machine, giving "built for AArch64 (64-bit, little-endian), but this
    // program runs on x86-64 (64-bit, little-endian)".
    if (elfClass != kNativeElfClass || byteOrder != kNativeElfByteOrder ||
        (kNativeElfMachine != EM_NONE && machine != kNativeElfMachine)) {
        const std::string native = kNativeElfMachine != EM_NONE ? elfMachineName(kNativeElfMachine) : "this machine";
        return "built for " + elfTargetText(elfMachineName(machine), elfClass, byteOrder) + ", but this program runs on " +
               elfTargetText(native, kNativeElfClass, kNativeElfByteOrder);
    }
    // The type is checked after the target, so a file for another machine is reported as that even
    // when it is not ET_DYN either.
    const std::uint16_t type = elfHalfAt(start, kElfTypeOffset, byteOrder);
    if (type != ET_DYN) {
        return "not a shared object but " + elfTypeText(type);
    }
    return {};
}
