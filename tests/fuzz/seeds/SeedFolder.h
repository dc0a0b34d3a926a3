// Where the seed writer puts a target's seeds: <corpus folder>/<target>/<name>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class SeedFolder
{
public:
    SeedFolder(const std::filesystem::path& corpus, const std::string& target);

    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void write(const std::string& name, std::string_view text) const;

    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// A seed writer's main: writeSeeds with the one argument, the corpus folder. 0, 1 with the error
// printed when writing throws, 2 with the usage printed without the argument.
int runSeedWriter(int argc, char** argv, void (*writeSeeds)(const std::filesystem::path& corpus));

// One writer per target.
void writeBwfFileSeeds(const SeedFolder& seeds);
void writeRegistryFileSeeds(const SeedFolder& seeds);
void writeHostSettingsSeeds(const SeedFolder& seeds);
void writeElfFileSeeds(const SeedFolder& seeds);
