#pragma once

// What the tests under Xvfb use around the windows they test: other programs run without a shell
// (xdotool, ImageMagick's import), screenshots loaded with Cairo, a child process talked to through
// pipes, and the window tree.

#include "CairoHandles.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace guitest {

// How long a test waits for anything it caused: long enough for a loaded machine running
// sanitized builds side by side, short enough that a hang fails the test rather than CTest's timeout.
inline constexpr std::chrono::milliseconds kPatience{10000};

// How long a test waits for a sanitized program to start and show its first window: loading a
// plug-in library and making the first OpenGL context take several seconds alone and much longer
// while every core is busy with other tests.
inline constexpr std::chrono::milliseconds kStartPatience{60000};

// Runs a program (found on PATH) with `arguments` and waits for it; its exit status, or -1 when it
// could not start, was killed, or ran past `timeout`.
int runProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout = kPatience);

// Runs xdotool with `arguments`; true when it exited 0.
bool xdotool(const std::vector<std::string>& arguments);

// The window's pixels as the screen shows them, taken with `import -window <id>` (ImageMagick) and
// read back with Cairo as an ARGB32 image; null when the program failed.
mivokit::CairoSurfacePtr screenshot(xcb_window_t window);

// The children of `window`, bottom first; nothing when it is no window.
std::optional<std::vector<xcb_window_t>> childrenOf(xcb_connection_t* connection, xcb_window_t window);

// A program started with pipes to its standard input and output.
class ChildProcess {
public:
    // Starts `path` (a program name is looked up on PATH) with `arguments`; isRunning() tells
    // whether it started.
    ChildProcess(const std::string& path, const std::vector<std::string>& arguments);
    // Kills the program if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isRunning() const noexcept { return pid_ > 0; }
    // The next line of its output (without the newline), or nothing when none came within
    // `timeout` or the output ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = kPatience);
    // Reads lines until one equals `line`; false when it did not come within `timeout`. The lines
    // before it are kept in skipped().
    bool waitForLine(const std::string& line, std::chrono::milliseconds timeout = kPatience);
    const std::vector<std::string>& skipped() const noexcept { return skipped_; }
    // Everything it writes until its output ends (or `timeout` passes), the last line even without
    // a line end.
    std::string readToEnd(std::chrono::milliseconds timeout = kPatience);
    // Writes a line to its input.
    bool writeLine(const std::string& line);
    // Closes its input (the program sees the end of it).
    void closeInput();
    // Waits for the program to end; its exit status, or -1 when it was killed by a signal or did
    // not end within `timeout` (it is killed then).
    int wait(std::chrono::milliseconds timeout = kPatience);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
    std::vector<std::string> skipped_;
};

} // namespace guitest
