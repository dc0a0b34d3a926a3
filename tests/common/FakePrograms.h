#pragma once

// Stand-ins for the desktop's programs (zenity, kdialog, xdg-open): shell scripts in a folder of
// their own that is the whole PATH, each writing the arguments it got, NUL-separated, to a file.

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <sys/stat.h>

#include <chrono>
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
        std::filesystem::create_directory(folder_.path() / "bin");
        environment_.set("PATH", (folder_.path() / "bin").string());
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

    TemporaryDirectory folder_;
    ScopedEnvironment environment_;
};

} // namespace desktoptest
