// The check MivoHost makes of libMv6n.so before the loader maps it: the file's ELF header, program
// header table and section header table come from outside the program and may be anything. Every
// read it makes lies within the file, its cause is one line (the box shows it on a line of its own),
// and the check of the same bytes through a descriptor says the same.
#include "ElfFileCheck.h"
#include "FuzzRequire.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;

    bool readOutside = false;
    const ElfBytesAt readAt = [&](std::uint64_t offset, void* out, std::size_t count) {
        if (offset > size || count > size - offset) {
            readOutside = true;
            return false;
        }
        std::memcpy(out, data + offset, count);
        return true;
    };
    const std::string fault = elfFileFault(readAt, size);
    require(!readOutside, "every read lies within the file");
    require(fault.find('\n') == std::string::npos, "the cause is one line");

    const int fd = ::memfd_create("elf_file_fuzz", MFD_CLOEXEC);
    require(fd >= 0, "a memory file for the descriptor's check");
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, data + written, size - written);
        require(count > 0, "the memory file takes the input");
        written += static_cast<std::size_t>(count);
    }
    require(elfFileFault(fd) == fault, "the descriptor's check says what the bytes' check says");
    ::close(fd);
    return 0;
}
