// A host and a plug-in editor in one process, each on its own X connection: the host makes a
// top-level window with its editor window at (0, 75); the editor opens a kit frame with a few
// controls inside it.
//
// Prints "ready main=<id> editor=<id> frame=<id>" once both are on screen, then one line per thing
// that happens:
//   value <tag> <value>       a control's value changed (1 slider, 2 on/off button, 3 menu)
//   host-key <virt> <char>    the host's main window got a key press (by X passing it up)
//   popup open | popup closed the menu's list appeared or went
// Reads commands from its standard input: "quit" (or the end of the input) ends it with status 0,
// "reopen" closes the editor's frame and opens it again. It ends by itself after two minutes.

#include "DemoEditor.h"
#include "DemoHost.h"
#include "XcbEventSource.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLongest = std::chrono::minutes(2);
constexpr std::uint32_t kTickMs = 20;

enum class Command { None, Quit, Reopen };

// A command from standard input when one is waiting (never blocks).
Command readCommand(std::string& pending)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) {
        return Command::None;
    }
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count <= 0) {
        return Command::Quit; // the end of the input
    }
    pending.append(bytes, static_cast<std::size_t>(count));
    const std::size_t end = pending.find('\n');
    if (end == std::string::npos) {
        return Command::None;
    }
    const std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (line == "quit") {
        return Command::Quit;
    }
    return line == "reopen" ? Command::Reopen : Command::None;
}

} // namespace

int main()
{
    guidemo::DemoHost host(guidemo::DemoEditor::kWidth, guidemo::DemoEditor::kHeight);
    if (!host.isOpen()) {
        std::fprintf(stderr, "two_connection_demo: cannot open the X display\n");
        return 1;
    }
    guidemo::DemoEditor editor;
    if (!editor.open(host.getEditorWindow())) {
        std::fprintf(stderr, "two_connection_demo: the editor's frame did not open\n");
        return 1;
    }

    const Clock::time_point end = Clock::now() + kLongest;
    bool ready = false;
    bool popupOpen = false;
    std::size_t changesShown = 0;
    std::size_t keysShown = 0;
    std::string pending;
    while (Clock::now() < end) {
        mivokit::XcbPlatformFrame* frame = editor.getPlatformFrame();
        if (frame == nullptr) {
            std::fprintf(stderr, "two_connection_demo: the editor's frame closed\n");
            return 1;
        }
        mivokit::XcbEventSource* sources[] = {&host, frame};
        mivokit::waitForEvents(sources, kTickMs);
        host.pump();
        editor.getFrame().pump();
        frame = editor.getPlatformFrame();
        if (frame == nullptr) {
            continue;
        }

        if (!ready && host.isShown() && frame->hasBeenShown()) {
            // Everything drawn so far has reached the server before anyone looks.
            host.getConnection().sync();
            frame->sync();
            std::printf("ready main=%u editor=%u frame=%u\n", host.getMainWindow(), host.getEditorWindow(),
                        frame->getWindow());
            ready = true;
        }
        for (; changesShown < editor.getChanges().size(); ++changesShown) {
            std::printf("value %s\n", editor.getChanges()[changesShown].c_str());
        }
        for (; keysShown < host.getKeys().size(); ++keysShown) {
            const mivokit::VstKeyCode& key = host.getKeys()[keysShown].key;
            std::printf("host-key %d %d\n", key.virt, static_cast<int>(key.character));
        }
        if (const bool open = frame->getPopupWindow() != XCB_WINDOW_NONE; open != popupOpen) {
            popupOpen = open;
            std::printf(open ? "popup open\n" : "popup closed\n");
        }
        std::fflush(stdout);

        switch (readCommand(pending)) {
        case Command::Quit:
            return 0;
        case Command::Reopen:
            editor.close();
            if (!editor.open(host.getEditorWindow())) {
                std::fprintf(stderr, "two_connection_demo: the editor's frame did not open again\n");
                return 1;
            }
            ready = false;
            break;
        case Command::None:
            break;
        }
    }
    std::fprintf(stderr, "two_connection_demo: no \"quit\" within two minutes\n");
    return 3;
}
