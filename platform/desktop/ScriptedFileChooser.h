// A file chooser for tests: records the requests and answers from a script.
#pragma once

#include "IFileChooser.h"

#include <deque>

namespace mivodesktop {

class ScriptedFileChooser final : public IFileChooser {
public:
    // The answers of the next requests, in order; a request with no answer left is cancelled.
    void answer(std::vector<std::string> paths) { answers_.push_back(std::move(paths)); }

    std::vector<std::string> choose(const FileChooserRequest& request) override;

    const std::vector<FileChooserRequest>& getRequests() const noexcept { return requests_; }

private:
    std::deque<std::vector<std::string>> answers_;
    std::vector<FileChooserRequest> requests_;
};

} // namespace mivodesktop
