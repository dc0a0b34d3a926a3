// What an ELF file was built for (its class, byte order, machine and type), and whether this
// program can load it as a shared library. The system's loader refuses a library built for
// another machine without saying so: for a 64-bit one of another machine it says "cannot open
// shared object file: No such file or directory" of a file that is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes of a file's start that say what it was built for: its identification (e_ident, 16
// bytes), e_type and e_machine, which lie at the same place in 32-bit and 64-bit files.
inline constexpr std::size_t kElfTargetBytes = 20;

// A machine's readable name ("x86-64", "i386", "ARM", "AArch64", ...), or "machine <n>" for a
// number this program has no name for.
std::string elfMachineName(std::uint16_t machine);

// Why a file that begins with the ELF magic number and whose first kElfTargetBytes bytes are
// start cannot be loaded by this program as a shared library; "" when it can. Each cause is one
// line:
//   - a class or byte order that is neither of the two ELF defines: "damaged ELF header: ...";
//   - another class, byte order or machine than this program's: "built for <machine> (<bits>,
//     <order>), but this program runs on <machine> (<bits>, <order>)";
//   - a type other than ET_DYN: "not a shared object but <what it is> (ET_...)".
std::string elfTargetFault(const unsigned char (&start)[kElfTargetBytes]);
