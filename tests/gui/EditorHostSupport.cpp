/*
 * Runs a host program's loop for GUI tests. The loop waits on the host's connection, pumps it,
 * calls the actions' tick every 20 ms, prints a ready line once the editor's frame window stays
 * viewable, and answers line commands read from standard input: quit, reopen, get <index> and rate
 * <Hz>. readCommand keeps any partial input in `pending` across calls, and ReadyAnnouncer keeps
 * its count across ticks until a reopen resets it. The result is 0 on quit, 1 when a reopen fails,
 * and 3 after two minutes without a quit.
 */
#include "EditorHostSupport.h"

#include "GuiTools.h"
#include "XcbEventSource.h"

#include <poll.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace guitest {
namespace {

using Clock = std::chrono::steady_clock;

// Upper bound on the whole run, after which the editor is closed and 3 is returned.
constexpr auto kLongest = std::chrono::minutes(2);
constexpr auto kTickInterval = std::chrono::milliseconds(20);
// Ticks after the frame's window is viewable before "ready": its first paint and its values.
constexpr int kTicksBeforeReady = 5;

// The next whole line of standard input when one is waiting (never blocks); "quit" at its end.
// `pending` keeps what was read beyond the line.
std::optional<std::string> readCommand(std::string& pending)
{
    // A line already buffered comes out before any new read, so several lines that arrive in one
    // read are returned one per call.
    if (const std::size_t end = pending.find('\n'); end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // A zero timeout makes the poll return at once when nothing is waiting.
    if (poll(&input, 1, 0) <= 0) {
        return std::nullopt;
    }
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    // End of input or a read error ends the run as if "quit" had been sent.
    if (count <= 0) {
        return std::string("quit");
    }
    pending.append(bytes, static_cast<std::size_t>(count));
    // For example, reading "get 3\nqu" returns "get 3" and keeps "qu"; with no newline yet, the
    // next poll finds nothing and the bytes wait in `pending`.
    return readCommand(pending);
}

// The editor's frame window: the only child of the host's editor window, once it is viewable;
// XCB_WINDOW_NONE until then.
xcb_window_t viewableFrameWindow(guidemo::DemoHost& host)
{
    xcb_connection_t* connection = host.getConnection().get();
    const auto children = childrenOf(connection, host.getEditorWindow());
    // No child yet, or more than one child, means no single frame window to report.
    if (!children || children->size() != 1) {
        return XCB_WINDOW_NONE;
    }
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children->front()), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // XCB replies are allocated with malloc, so they are released with free.
    std::free(attributes);
    return viewable ? children->front() : xcb_window_t{XCB_WINDOW_NONE};
}

// Prints the ready line once the editor's frame window has stayed viewable for kTicksBeforeReady
// ticks in a row; once per opening of the editor.
class ReadyAnnouncer {
public:
    void tick(guidemo::DemoHost& host)
    {
        if (ready_ || !host.isShown()) {
            return;
        }
        const xcb_window_t frame = viewableFrameWindow(host);
        // Any tick on which the window is not viewable starts the count again, so readiness needs
        // five ticks in a row, at least about 100 ms.
        ticksWhileViewable_ = frame != XCB_WINDOW_NONE ? ticksWhileViewable_ + 1 : 0;
        if (ticksWhileViewable_ >= kTicksBeforeReady) {
            host.getConnection().sync();
            std::printf("ready main=%u editor=%u frame=%u\n", host.getMainWindow(), host.getEditorWindow(), frame);
            ready_ = true;
        }
    }
    void reset()
    {
        ticksWhileViewable_ = 0;
        ready_ = false;
    }

private:
    int ticksWhileViewable_ = 0;
    bool ready_ = false;
};

} // namespace

int runEditorHost(guidemo::DemoHost& window, const EditorHostActions& actions)
{
    const char* name = actions.programName.c_str();
    const Clock::time_point end = Clock::now() + kLongest;
    Clock::time_point nextTick = Clock::now();
    ReadyAnnouncer announcer;
    std::string pending;
    while (Clock::now() < end) {
        mivokit::XcbEventSource* sources[] = {&window};
        // Waits only until the next tick is due, clamped to zero once that time has passed.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        mivokit::waitForEvents(sources, static_cast<std::uint32_t>(std::max<std::int64_t>(0, wait.count())));
        window.pump();
        if (Clock::now() >= nextTick) {
            actions.tick();
            nextTick = Clock::now() + kTickInterval;
            announcer.tick(window);
        }

        const std::optional<std::string> command = readCommand(pending);
        if (!command) {
            // Standard output is flushed even without a command, so a ready line printed by a tick
            // reaches the reader at once.
            std::fflush(stdout);
            continue;
        }
        int index = 0;
        float rateHz = 0.0f;
        std::optional<double> value;
        if (*command == "quit") {
            actions.closeEditor();
            return 0;
        }
        if (*command == "reopen") {
            actions.closeEditor();
            if (!actions.openEditor()) {
                std::fprintf(stderr, "%s: the editor did not open again\n", name);
                return 1;
            }
            announcer.reset();
        } else if (std::sscanf(command->c_str(), "get %d", &index) == 1 && (value = actions.parameter(index))) {
            std::printf("param %d %.6f\n", index, *value);
        } else if (std::sscanf(command->c_str(), "rate %f", &rateHz) == 1 && rateHz > 0.0f && actions.setSampleRate) {
            actions.setSampleRate(rateHz);
            std::printf("rate %g\n", static_cast<double>(rateHz));
        } else {
            std::fprintf(stderr, "%s: unknown command \"%s\"\n", name, command->c_str());
        }
        std::fflush(stdout);
    }
    std::fprintf(stderr, "%s: no \"quit\" within two minutes\n", name);
    actions.closeEditor();
    return 3;
}

} // namespace guitest
