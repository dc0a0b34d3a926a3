#pragma once

#include <cstdint>
#include <optional>

// The version words of the running executable, as its version resource holds them: each of the
// file and product versions in two 32-bit words, the most significant one holding major (high
// word) and minor (low word), the least significant one build (high) and revision (low).
//
// An executable here carries no version resource: the program sets its words at start-up (MivoHost
// does); a process that never sets them (a foreign host that loaded a plug-in) has none. Every
// module of the process sees the program's words, a plug-in library with its own copy of this code
// too, when the program exports kExecutableVersionSymbol (mivo_export_executable_version in
// CMake). Thread-safe.
namespace win32
{
// The program's query of its words, found by name from the other modules of the process.
inline constexpr char kExecutableVersionSymbol[] = "mivo_executable_version";

struct ExecutableVersionWords
{
    std::uint32_t fileVersionMs = 0;
    std::uint32_t fileVersionLs = 0;
    std::uint32_t productVersionMs = 0;
    std::uint32_t productVersionLs = 0;

    bool operator==(const ExecutableVersionWords&) const = default;
};

// Packs major.minor into a most significant word, build.revision into a least significant one.
constexpr std::uint32_t makeVersionWord(std::uint16_t high, std::uint16_t low)
{
    return (std::uint32_t(high) << 16) | low;
}

// Sets the words of this module, which the program's start-up does for the whole process.
void setExecutableVersion(const ExecutableVersionWords& words);

// Forgets the words this module set (for tests).
void clearExecutableVersion();

// The words this module set, else the program's, or nullopt when the process has none.
std::optional<ExecutableVersionWords> executableVersion();
} // namespace win32
