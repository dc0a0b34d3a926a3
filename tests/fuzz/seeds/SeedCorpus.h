// What the seed writers share: a corpus as named files, written into its own folder.
#pragma once

#include "FuzzPluginSupport.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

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

// A writer's main: the corpora that make(...) gives, each into its folder under the one argument,
// in a sealed process (FuzzPluginSupport.h). 0, or 2 with the usage printed when the argument is
// missing.
inline int writeCorpora(int argc, char** argv,
                        std::initializer_list<std::pair<const char*, std::function<Seeds()>>> corpora)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    fuzzsupport::sealEnvironment();
    for (const auto& [name, make] : corpora)
    {
        writeCorpus(argv[1], name, make());
    }
    return 0;
}

} // namespace seedcorpus
