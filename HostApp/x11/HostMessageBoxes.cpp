/*
 * Shows message boxes and waits on a file descriptor. Each call builds an XcbModalWait from the
 * frames programFrames_ returns at that moment, then a box under the main window's class or a
 * readable wait; the wait lasts only that call.
 */
#include "HostMessageBoxes.h"

#include "XcbMainWindow.h"
#include "XcbMessageBox.h"
#include "XcbModalWait.h"

HostMessageBoxes::HostMessageBoxes(std::function<std::vector<mivokit::CFrame*>()> programFrames)
    : programFrames_(std::move(programFrames))
{
}

void HostMessageBoxes::showErrorBox(const std::string& caption, const std::string& text)
{
    show(caption, text, mivodesktop::MessageBoxKind::Ok);
}

mivodesktop::MessageBoxButton HostMessageBoxes::show(const std::string& caption, const std::string& text,
                                                     mivodesktop::MessageBoxKind kind)
{
    // An empty function gives no frames, as before the main window exists.
    mivokit::XcbModalWait wait(programFrames_ ? programFrames_() : std::vector<mivokit::CFrame*>{});
    mivokit::XcbMessageBox box(wait, XcbMainWindow::kWindowClass);
    return box.show(caption, text, kind);
}

void HostMessageBoxes::waitForReadable(int fd, std::uint32_t maxWaitMs)
{
    mivokit::XcbModalWait wait(programFrames_ ? programFrames_() : std::vector<mivokit::CFrame*>{});
    wait.waitForReadable(fd, maxWaitMs);
}
