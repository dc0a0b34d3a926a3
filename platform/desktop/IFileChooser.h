// Choosing files to open, or a folder.
#pragma once

#include <string>
#include <vector>

namespace mivodesktop {

enum class FileChooserMode {
    OpenFiles,    // one or several existing files
    ChooseFolder, // one existing folder
};

struct FileChooserRequest {
    std::string title;         // UTF-8; empty: the chooser's own
    std::string initialFolder; // where it opens (bytes of a path); empty: the chooser's choice
    FileChooserMode mode = FileChooserMode::OpenFiles;
};

// GUI thread only. choose() returns when the user has chosen or cancelled.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;

    // The chosen paths (absolute, as the file system spells them), in the chooser's order; at most
    // one for a folder. Empty when cancelled or when no chooser could run.
    virtual std::vector<std::string> choose(const FileChooserRequest& request) = 0;
};

} // namespace mivodesktop
