// Running the desktop's own programs (choosers, the file manager's opener) safely.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mivodesktop {

class IGuiWait;

// `path` made absolute against the working folder, so that as an argument of another program it
// can never read as an option ("-x" becomes "/working/folder/-x"). Empty stays empty.
std::string absolutePathArgument(std::string_view path);

struct ProgramRun {
    bool started = false; // false: no such program on PATH, or it could not be started
    int exitStatus = -1;  // its exit status; -1 when a signal ended it
    std::string output;   // everything it wrote to its standard output
};

// Runs `arguments[0]`, found on PATH, with `arguments` as its argument vector: no shell sees them,
// so no character in them has a meaning of its own. Its standard input is /dev/null; its output is
// collected while `wait` keeps the program's windows alive; it returns when the program has ended.
ProgramRun runForOutput(const std::vector<std::string>& arguments, IGuiWait& wait);

// Starts `arguments[0]` the same way without waiting for it (a thread of its own collects its exit
// status, so it never lingers as a zombie). True when it was started.
bool startDetached(const std::vector<std::string>& arguments);

} // namespace mivodesktop
