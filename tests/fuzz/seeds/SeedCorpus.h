// What the seed writers share: a corpus as named files, written into its own folder.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace seedcorpus {

// Seeds by file name, for one corpus.
using Seeds = std::map<std::string, std::string>;

inline std::string bytesOf(const void* data, std::size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

// Empties root/name and writes every seed into it.
inline void writeCorpus(const std::filesystem::path& root, const std::string& name, const Seeds& seeds)
{
    const std::filesystem::path folder = root / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [file, bytes] : seeds)
    {
        std::ofstream(folder / file, std::ios::binary) << bytes;
    }
    std::printf("%s: %zu seeds\n", name.c_str(), seeds.size());
}

// The corpus folder a writer was given as its one argument; none (and its usage printed) otherwise.
inline const char* corpusFolder(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return nullptr;
    }
    return argv[1];
}

} // namespace seedcorpus
