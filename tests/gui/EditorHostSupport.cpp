#include "EditorHostSupport.h"

#include "GuiTools.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace guitest {

std::optional<std::string> readCommand(std::string& pending)
{
    if (const std::size_t end = pending.find('\n'); end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) {
        return std::nullopt;
    }
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count <= 0) {
        return std::string("quit");
    }
    pending.append(bytes, static_cast<std::size_t>(count));
    return readCommand(pending);
}

xcb_window_t viewableFrameWindow(guidemo::DemoHost& host)
{
    xcb_connection_t* connection = host.getConnection().get();
    const auto children = childrenOf(connection, host.getEditorWindow());
    if (!children || children->size() != 1) {
        return XCB_WINDOW_NONE;
    }
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children->front()), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable ? children->front() : xcb_window_t{XCB_WINDOW_NONE};
}

void ReadyAnnouncer::tick(guidemo::DemoHost& host)
{
    if (ready_ || !host.isShown()) {
        return;
    }
    const xcb_window_t frame = viewableFrameWindow(host);
    ticksWhileViewable_ = frame != XCB_WINDOW_NONE ? ticksWhileViewable_ + 1 : 0;
    if (ticksWhileViewable_ >= ticksBeforeReady_) {
        host.getConnection().sync();
        std::printf("ready main=%u editor=%u frame=%u\n", host.getMainWindow(), host.getEditorWindow(), frame);
        ready_ = true;
    }
}

void ReadyAnnouncer::reset()
{
    ticksWhileViewable_ = 0;
    ready_ = false;
}

} // namespace guitest
