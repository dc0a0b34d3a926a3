/*
 * Checks an ELF file before it is loaded. It first runs a target check on the file's opening
 * bytes; then, for a 64-bit file, it confirms that the program header table, every segment, the
 * section header table and every section with file bytes lie within the file's size. All reads go
 * through one ElfBytesAt callback; the descriptor and path forms build that callback on pread and
 * add the system's error text to a cause when a read failed. Each bound is computed with overflow
 * checks before any table is read.
 */
#include "ElfFileCheck.h"

#include "ElfTarget.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// offset + count * size, or nothing when it does not fit in 64 bits.
std::optional<std::uint64_t> endOf(std::uint64_t offset, std::uint64_t count, std::uint64_t size)
{
    // The multiplication is checked by division, the addition by subtraction from the maximum:
    // offset 2^64 - 16, count 1, size 32 passes the first test but fails the second.
    if (size != 0 && count > std::numeric_limits<std::uint64_t>::max() / size) {
        return std::nullopt;
    }
    const std::uint64_t bytes = count * size;
    if (bytes > std::numeric_limits<std::uint64_t>::max() - offset) {
        return std::nullopt;
    }
    return offset + bytes;
}

// "" when [offset, offset + count * size) lies within the file; else the cause, for what.
std::string pastTheEnd(const std::string& what, std::uint64_t offset, std::uint64_t count, std::uint64_t size,
                       std::uint64_t fileBytes)
{
    const std::optional<std::uint64_t> end = endOf(offset, count, size);
    // The end may equal fileBytes: a part that ends on the file's last byte is whole.
    if (end && *end <= fileBytes) {
        return {};
    }
    return "damaged or cut short: the file holds " + std::to_string(fileBytes) + " bytes, its " + what +
           (end ? " ends at byte " + std::to_string(*end) : std::string(" ends past any file size"));
}

std::string entrySizeFault(const char* table, std::uint64_t size, std::size_t expected)
{
    return "damaged ELF header: its " + std::string(table) + " entries are " + std::to_string(size) +
           " bytes, not " + std::to_string(expected);
}

const char* segmentTypeName(std::uint32_t type)
{
    switch (type) {
    case PT_LOAD: return "LOAD";
    case PT_DYNAMIC: return "DYNAMIC";
    case PT_INTERP: return "INTERP";
    case PT_NOTE: return "NOTE";
    case PT_PHDR: return "PHDR";
    case PT_TLS: return "TLS";
    case PT_GNU_EH_FRAME: return "GNU_EH_FRAME";
    case PT_GNU_RELRO: return "GNU_RELRO";
    default: return nullptr;
    }
}

}  // namespace

std::string elfFileFault(const ElfBytesAt& readAt, std::uint64_t fileBytes)
{
    unsigned char magic[SELFMAG] = {};
    // A file that is not ELF, is too short for the magic, or cannot be read there is left to the
    // loader.
    if (fileBytes < SELFMAG || !readAt(0, magic, SELFMAG) || std::memcmp(magic, ELFMAG, SELFMAG) != 0) {
        return {};
    }
    const std::string cutInItsHeader =
        "damaged or cut short: the file holds " + std::to_string(fileBytes) + " bytes, less than its ELF header";
    unsigned char start[kElfTargetBytes] = {};
    if (fileBytes < sizeof start) {
        return cutInItsHeader;
    }
    if (!readAt(0, start, sizeof start)) {
        return "its ELF header cannot be read";
    }
    // Built for another machine, or no shared object: the loader would refuse it, some of it with
    // a false reason. Past this point the file is of this program's class and byte order.
    if (std::string fault = elfTargetFault(start); !fault.empty()) {
        return fault;
    }
    // elfTargetFault has passed, so the class here is this program's; only 64-bit layouts are
    // checked further.
    if (start[EI_CLASS] != ELFCLASS64) {
        return {};  // a 32-bit program's library: its layout is left to the loader
    }
    Elf64_Ehdr header{};
    if (fileBytes < sizeof header) {
        return cutInItsHeader;
    }
    if (!readAt(0, &header, sizeof header)) {
        return "its ELF header cannot be read";
    }

    // With more than 0xfffe segments, or 0xff00 sections, the real counts lie in the first entry of
    // the section header table. The segments are what the loader maps: a fault of theirs is named
    // before one of the sections.
    std::uint64_t sectionCount = header.e_shnum;
    std::uint64_t segmentCount = header.e_phnum;
    bool segmentCountKnown = header.e_phnum != PN_XNUM;
    // A section table fault is kept rather than returned, so that a segment fault found later is
    // named first; a failed read of the first entry still returns at once.
    std::string sectionTableFault;
    if (header.e_shoff != 0) {
        Elf64_Shdr firstSection{};
        if (header.e_shentsize != sizeof(Elf64_Shdr)) {
            sectionTableFault = entrySizeFault("section header table's", header.e_shentsize, sizeof(Elf64_Shdr));
        }
        else if (std::string fault = pastTheEnd("section header table", header.e_shoff, 1, sizeof firstSection,
                                                fileBytes);
                 !fault.empty()) {
            sectionTableFault = fault;
        }
        else if (!readAt(header.e_shoff, &firstSection, sizeof firstSection)) {
            return "its section header table cannot be read";
        }
        else {
            // Zero sections with a table present means the count lies in the first entry's
            // sh_size; PN_XNUM segments means it lies in its sh_info.
            if (sectionCount == 0) {
                sectionCount = firstSection.sh_size;
            }
            if (!segmentCountKnown) {
                segmentCount = firstSection.sh_info;
                segmentCountKnown = true;
            }
            // The whole table is checked with the true count; with a count of 0 the end is e_shoff
            // itself, whose first entry already passed.
            sectionTableFault =
                pastTheEnd("section header table", header.e_shoff, sectionCount, sizeof(Elf64_Shdr), fileBytes);
        }
    }
    if (!segmentCountKnown) {
        // Here the count stays unknown either because the section table was faulty, and that fault
        // is the cause, or because e_shoff is 0 and there is no table to read it from.
        return sectionTableFault.empty()
                   ? "damaged ELF header: its segment count lies in a section header table it does not name"
                   : sectionTableFault;
    }

    if (segmentCount != 0) {
        // The entry size and the table bounds are checked only when there are segments, so a file
        // without any needs no valid e_phentsize.
        if (header.e_phentsize != sizeof(Elf64_Phdr)) {
            return entrySizeFault("program header table's", header.e_phentsize, sizeof(Elf64_Phdr));
        }
        std::string fault = pastTheEnd("program header table", header.e_phoff, segmentCount, sizeof(Elf64_Phdr),
                                       fileBytes);
        if (!fault.empty()) {
            return fault;
        }
    }
    // Each table lies within the file before its loop: the loops are bounded by its size.
    for (std::uint64_t index = 0; index < segmentCount; ++index) {
        Elf64_Phdr segment{};
        // index * sizeof segment cannot overflow: the whole table was shown to end within the
        // file.
        if (!readAt(header.e_phoff + index * sizeof segment, &segment, sizeof segment)) {
            return "its program header table cannot be read";
        }
        if (segment.p_type == PT_NULL) {
            continue;
        }
        const char* type = segmentTypeName(segment.p_type);
        const std::string what = "segment " + std::to_string(index) + (type != nullptr ? std::string(" (") + type + ")" : "");
        // Only the file part, p_offset plus p_filesz, is checked; memory beyond it takes no file
        // bytes.
        std::string fault = pastTheEnd(what, segment.p_offset, 1, segment.p_filesz, fileBytes);
        if (!fault.empty()) {
            return fault;
        }
    }
    if (header.e_shoff == 0) {
        return {};
    }
    if (!sectionTableFault.empty()) {
        return sectionTableFault;
    }
    // Entry 0 is the reserved one that may hold the extended counts, so checking starts at 1.
    for (std::uint64_t index = 1; index < sectionCount; ++index) {
        Elf64_Shdr section{};
        if (!readAt(header.e_shoff + index * sizeof section, &section, sizeof section)) {
            return "its section header table cannot be read";
        }
        // A section without bytes in the file (.bss) only takes memory.
        if (section.sh_type == SHT_NULL || section.sh_type == SHT_NOBITS) {
            continue;
        }
        std::string fault = pastTheEnd("section " + std::to_string(index), section.sh_offset, 1, section.sh_size,
                                       fileBytes);
        if (!fault.empty()) {
            return fault;
        }
    }
    return {};
}

std::string elfFileFault(int fd)
{
    struct stat status{};
    if (::fstat(fd, &status) != 0) {
        return std::string("its size cannot be read: ") + std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return {};  // the loader names what it is
    }
    int readError = 0;
    const ElfBytesAt readAt = [fd, &readError](std::uint64_t offset, void* out, std::size_t count) {
        auto* bytes = static_cast<unsigned char*>(out);
        while (count > 0) {
            // An offset that off_t cannot hold counts as a failed read, with no error code of its
            // own.
            if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
                return false;
            }
            const ssize_t got = ::pread(fd, bytes, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // A return of 0 means the file ended before the size fstat gave; readError is then 0,
            // so no system text is added.
            if (got <= 0) {
                readError = got < 0 ? errno : 0;
                return false;
            }
            bytes += got;
            offset += static_cast<std::uint64_t>(got);
            count -= static_cast<std::size_t>(got);
        }
        return true;
    };
    std::string fault = elfFileFault(readAt, static_cast<std::uint64_t>(status.st_size));
    // The system's error text is added only when a read failed with an errno; a layout cause is
    // returned as it is.
    if (!fault.empty() && readError != 0) {
        fault += std::string(": ") + std::strerror(readError);
    }
    return fault;
}

std::string elfFileFaultAt(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor from passing to a program started through exec while it is
    // open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string fault = elfFileFault(fd);
    ::close(fd);
    return fault;
}
