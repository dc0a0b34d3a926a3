// A private folder of the fuzz process for the files a target writes: created on first use under
// TMPDIR when it is set, else in memory under /dev/shm where there is one (the code under test
// syncs what it writes, for every input), else under /tmp; removed with everything in it when the
// process exits. Targets run one input at a time, so one folder serves every input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

class FuzzScratch
{
public:
    static const std::filesystem::path& folder()
    {
        static const FuzzScratch scratch;
        return scratch.path_;
    }

    // Writes bytes as the whole content of the file name in the folder, and returns its path.
    static std::string writeFile(const std::string& name, const std::uint8_t* data, std::size_t size)
    {
        const std::filesystem::path path = folder() / name;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        file.close();
        if (!file)
            throw std::runtime_error("cannot write " + path.string());
        return path.string();
    }

private:
    FuzzScratch()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string parent = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
        if ((tmp == nullptr || *tmp != '/') && ::access("/dev/shm", W_OK | X_OK) == 0)
            parent = "/dev/shm";
        std::string pattern = parent + "/mivo-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a folder from " + pattern);
        path_ = pattern;
    }
    ~FuzzScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::filesystem::path path_;
};
