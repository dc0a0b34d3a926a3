// Whether a shared library's file was built for this machine and holds every part its ELF headers
// name, before the system's loader maps it: the loader maps segments past the end of a file cut
// short (an interrupted copy) and the program then dies of SIGBUS on the first page it touches
// there, with no word to the user; and it refuses a library of another machine with a false
// reason, or none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Reads count bytes at offset into out; false when they cannot all be read.
using ElfBytesAt = std::function<bool(std::uint64_t offset, void* out, std::size_t count)>;

// Why an ELF file of fileBytes bytes, read through readAt, cannot be loaded ("" when it can).
// First what it was built for (elfTargetFault): this program's class, byte order and machine, and
// a shared object (ET_DYN); the cause names the machine it was built for and the one this program
// runs on, which the loader does not (of a 64-bit library of another machine it says "No such file
// or directory"). Then whether it can be loaded whole: it must hold its ELF header, its program
// header table and every segment it lists (offset plus size in the file), its section header table
// when it names one and every section that has bytes in the file, each table's entries of the size
// this machine's ELF structures have. Each such cause names the part that lies past the file's
// end, and where. A file that does not begin with the ELF magic number gives "": the loader
// refuses it ("invalid ELF header") before it maps any of it.
std::string elfFileFault(const ElfBytesAt& readAt, std::uint64_t fileBytes);

// The same for the file open at descriptor fd (read with pread, sized with fstat); the reason
// when it cannot be sized or read.
std::string elfFileFault(int fd);

// The same for the file at path, opened for it and closed again; "" when it cannot be opened
// (the loader then gives its own reason).
std::string elfFileFaultAt(const std::string& path);
