// MivoHost's modal waits on X: the fatal start-up errors (IErrorBox), the boxes of the main window
// and its jobs (IMessageBox), and the wait for a chooser program (IGuiWait). Each box is a window of
// its own (XcbMessageBox); while a box is open or a chooser runs, the main window's frame keeps
// drawing and its timers keep firing, with its input ignored.
//
// GUI thread only.
#pragma once

#include "IErrorBox.h"
#include "IGuiWait.h"
#include "IMessageBox.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mivokit {
class CFrame;
}

class HostMessageBoxes final : public IErrorBox, public mivodesktop::IMessageBox, public mivodesktop::IGuiWait
{
public:
    // `programFrames` names the frames open at the moment a box is shown (none before the main
    // window exists); null: none.
    explicit HostMessageBoxes(std::function<std::vector<mivokit::CFrame*>()> programFrames = {});

    // An OK box.
    void showErrorBox(const std::string& caption, const std::string& text) override;
    mivodesktop::MessageBoxButton show(const std::string& caption, const std::string& text,
                                       mivodesktop::MessageBoxKind kind) override;
    void waitForReadable(int fd, std::uint32_t maxWaitMs) override;

    void setProgramFrames(std::function<std::vector<mivokit::CFrame*>()> programFrames)
    {
        programFrames_ = std::move(programFrames);
    }

private:
    std::function<std::vector<mivokit::CFrame*>()> programFrames_;
};
