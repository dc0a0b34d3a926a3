/*
 * Records every request, then hands out the next queued answer; with none left, the request
 * returns empty, as a cancel.
 */
#include "ScriptedFileChooser.h"

namespace mivodesktop {

std::vector<std::string> ScriptedFileChooser::choose(const FileChooserRequest& request)
{
    requests_.push_back(request);
    if (answers_.empty()) {
        return {};
    }
    std::vector<std::string> paths = std::move(answers_.front());
    answers_.pop_front();
    return paths;
}

} // namespace mivodesktop
