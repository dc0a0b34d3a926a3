#pragma once

#include "Registry.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

// Points the registry stand-in at a temporary file that holds text, for the life of the object;
// then removes the file and restores the environment variable as it was.
class ScopedRegistryFile
{
public:
    explicit ScopedRegistryFile(std::string_view text)
    {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("mivo-registry-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".reg");
        if (const char* previous = std::getenv(win32::kRegistryFileVariable))
            previous_ = previous;
        write(text);
        setenv(win32::kRegistryFileVariable, path_.c_str(), 1);
    }

    ~ScopedRegistryFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        if (previous_)
            setenv(win32::kRegistryFileVariable, previous_->c_str(), 1);
        else
            unsetenv(win32::kRegistryFileVariable);
    }

    ScopedRegistryFile(const ScopedRegistryFile&) = delete;
    ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

    void write(std::string_view text)
    {
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};
