#pragma once

// Stand-ins for the desktop's programs (zenity, kdialog, xdg-open): shell scripts in a folder of
// their own that is the whole PATH, each writing the arguments it got, NUL-separated, to a file.

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace desktoptest {

class FakePrograms {
public:
    FakePrograms()
    {
        const char* path = std::getenv("PATH");
        realPath_ = path != nullptr ? path : "";
        std::filesystem::create_directory(folder_.path() / "bin");
        environment_.set("PATH", (folder_.path() / "bin").string());
    }

    // Makes the real program `name` (from the PATH before) available beside the fake ones; false
    // when there is none.
    bool keepReal(const std::string& name)
    {
        std::size_t start = 0;
        while (start <= realPath_.size()) {
            const std::size_t end = std::min(realPath_.find(':', start), realPath_.size());
            const std::filesystem::path candidate = std::filesystem::path(realPath_.substr(start, end - start)) / name;
            if (!candidate.parent_path().empty() && access(candidate.c_str(), X_OK) == 0) {
                std::filesystem::create_symlink(candidate, folder_.path() / "bin" / name);
                return true;
            }
            start = end + 1;
        }
        return false;
    }

    // A program `name` that records its arguments, then runs `body` (shell commands).
    void install(const std::string& name, const std::string& body)
    {
        const std::filesystem::path program = folder_.path() / "bin" / name;
        std::ofstream(program) << "#!/bin/sh\n"
                               << "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > '"
                               << argumentsFile(name) << ".tmp'\n"
                               << "/bin/mv '" << argumentsFile(name) << ".tmp' '" << argumentsFile(name) << "'\n"
                               << body << "\n";
        chmod(program.c_str(), 0755);
    }

    // The arguments `name` was started with (without its own name), once it recorded them;
    // nothing when it was not started within `timeout`.
    std::optional<std::vector<std::string>> arguments(const std::string& name,
                                                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!std::filesystem::exists(argumentsFile(name))) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(argumentsFile(name), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> split;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
            split.push_back(bytes.substr(start, end - start));
        }
        return split;
    }

    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    std::string argumentsFile(const std::string& name) const { return (folder_.path() / (name + ".args")).string(); }

    std::string realPath_;
    TemporaryDirectory folder_;
    ScopedEnvironment environment_;
};

} // namespace desktoptest
