// The file and folder chooser of the desktop: its own chooser program.
#pragma once

#include "IFileChooser.h"

namespace mivodesktop {

class IGuiWait;
class IMessageBox;

// Runs zenity, or kdialog when zenity is not installed, found on PATH and started without a shell;
// every path and title is one argument of its own, and paths are made absolute first. While the
// program runs, `wait` keeps the program's windows drawn and its timers running and ignores input
// to them. A cancelled chooser (any exit status but 0) gives nothing.
//
// When neither program is installed, `messageBox` says so in an OK box captioned
// `missingCaption`, and the result is empty.
//
// The programs hand their answer over one path a line, so a file name holding a line break cannot
// be chosen.
// GUI thread only.
class ProgramFileChooser final : public IFileChooser {
public:
    static constexpr const char* kMissingText =
        "No file chooser is installed.\nInstall zenity (or kdialog) to choose files and folders.";

    ProgramFileChooser(IGuiWait& wait, IMessageBox& messageBox, std::string missingCaption);

    std::vector<std::string> choose(const FileChooserRequest& request) override;

    // The argument vectors for zenity and for kdialog, in that order of preference.
    static std::vector<std::vector<std::string>> commandsFor(const FileChooserRequest& request);

private:
    IGuiWait& wait_;
    IMessageBox& messageBox_;
    std::string missingCaption_;
};

} // namespace mivodesktop
