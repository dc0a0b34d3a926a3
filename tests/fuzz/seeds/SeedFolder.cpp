/*
 * Puts each target's seeds in its own folder under the corpus folder and runs a seed writer's
 * main. A write that fails throws, and runSeedWriter turns any std::exception into exit code 1
 * with its message printed.
 */
#include "SeedFolder.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>

SeedFolder::SeedFolder(const std::filesystem::path& corpus, const std::string& target) : folder_(corpus / target)
{
    // An existing folder keeps its old files; a seed replaces only the file of its own name.
    std::filesystem::create_directories(folder_);
}

void SeedFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void SeedFolder::write(const std::string& name, std::string_view text) const
{
    const std::filesystem::path path = folder_ / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    // Checked after close, so a failed flush is caught too, not only a failed open.
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

int runSeedWriter(int argc, char** argv, void (*writeSeeds)(const std::filesystem::path& corpus))
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    try
    {
        writeSeeds(argv[1]);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
