// Whether a shared library's file holds every part its ELF headers name, before the system's loader
// maps it: the loader maps segments past the end of a file cut short (an interrupted copy) and the
// program then dies of SIGBUS on the first page it touches there, with no word to the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Reads count bytes at offset into out; false when they cannot all be read.
using ElfBytesAt = std::function<bool(std::uint64_t offset, void* out, std::size_t count)>;

// Why an ELF file of fileBytes bytes, read through readAt, cannot be loaded whole ("" when it can):
// a 64-bit little-endian ELF file must hold its ELF header, its program header table and every
// segment it lists (offset plus size in the file), its section header table when it names one and
// every section that has bytes in the file, each table's entries of the size this machine's ELF
// structures have. Each cause names the part that lies past the file's end, and where.
// A file that does not begin with the ELF magic number, or of another class or byte order, gives ""
// as well: the loader refuses it with its own reason before it maps any of it.
std::string elfFileFault(const ElfBytesAt& readAt, std::uint64_t fileBytes);

// The same for the file open at descriptor fd (read with pread, sized with fstat); the reason
// when it cannot be sized or read.
std::string elfFileFault(int fd);

// The same for the file at path, opened for it and closed again; "" when it cannot be opened
// (the loader then gives its own reason).
std::string elfFileFaultAt(const std::string& path);
