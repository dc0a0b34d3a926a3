/*
 * Chooses files or folders through an outside program. It builds argument vectors for zenity and
 * for kdialog from the request and runs them in turn through runForOutput with the GUI wait. The
 * first program that starts decides: a zero exit has its output turned into absolute paths, and
 * any other exit gives nothing. A program that does not start is skipped for the next one. When
 * none starts, an OK box with the missing caption reports it.
 */
#include "ProgramFileChooser.h"

#include "DesktopPrograms.h"
#include "IMessageBox.h"

namespace mivodesktop {

namespace {

// File mode asks for several files separated by newlines, which pathsFrom parses one per line;
// folder mode allows only one folder.
std::vector<std::string> zenityCommand(const FileChooserRequest& request, const std::string& folder)
{
    std::vector<std::string> command{"zenity", "--file-selection"};
    if (!request.title.empty()) {
        command.push_back("--title=" + request.title);
    }
    if (request.mode == FileChooserMode::ChooseFolder) {
        command.emplace_back("--directory");
    } else {
        command.emplace_back("--multiple");
        command.emplace_back("--separator=\n");
    }
    if (!folder.empty()) {
        // The trailing slash makes zenity open inside the folder rather than select it.
        command.push_back("--filename=" + folder + (folder.back() == '/' ? "" : "/"));
    }
    return command;
}

std::vector<std::string> kdialogCommand(const FileChooserRequest& request, const std::string& folder)
{
    std::vector<std::string> command{"kdialog"};
    if (!request.title.empty()) {
        command.emplace_back("--title");
        command.push_back(request.title);
    }
    // kdialog takes the folder as the operand after the option; its file filter follows it.
    const std::string start = folder.empty() ? absolutePathArgument(".") : folder;
    if (request.mode == FileChooserMode::ChooseFolder) {
        command.emplace_back("--getexistingdirectory");
        command.push_back(start);
    } else {
        command.emplace_back("--getopenfilename");
        command.push_back(start);
        // The empty argument fills the file filter's position after the folder.
        command.emplace_back("");
        command.emplace_back("--multiple");
        command.emplace_back("--separate-output");
    }
    return command;
}

// Blank lines, including the one after a trailing newline, are skipped, and each path is made
// absolute: "/a\n/b\n" gives {"/a", "/b"}.
std::vector<std::string> pathsFrom(const std::string& output, FileChooserMode mode)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        if (end > start) {
            paths.push_back(absolutePathArgument(std::string_view(output).substr(start, end - start)));
        }
        start = end + 1;
    }
    // A folder choice keeps only the first path.
    if (mode == FileChooserMode::ChooseFolder && paths.size() > 1) {
        paths.resize(1);
    }
    return paths;
}

} // namespace

ProgramFileChooser::ProgramFileChooser(IGuiWait& wait, IMessageBox& messageBox, std::string missingCaption)
    : wait_(wait), messageBox_(messageBox), missingCaption_(std::move(missingCaption))
{
}

std::vector<std::vector<std::string>> ProgramFileChooser::commandsFor(const FileChooserRequest& request)
{
    // The folder is made absolute once and shared by both commands.
    const std::string folder = absolutePathArgument(request.initialFolder);
    return {zenityCommand(request, folder), kdialogCommand(request, folder)};
}

std::vector<std::string> ProgramFileChooser::choose(const FileChooserRequest& request)
{
    for (const std::vector<std::string>& command : commandsFor(request)) {
        // The run waits through wait_, so the program's windows keep drawing while the chooser is
        // open.
        const ProgramRun run = runForOutput(command, wait_);
        if (!run.started) {
            continue;
        }
        // A non-zero exit counts as a cancel, and kdialog is not tried after zenity.
        if (run.exitStatus != 0) {
            return {};
        }
        return pathsFrom(run.output, request.mode);
    }
    // Reached only when no program could be started.
    messageBox_.show(missingCaption_, kMissingText, MessageBoxKind::Ok);
    return {};
}

} // namespace mivodesktop
