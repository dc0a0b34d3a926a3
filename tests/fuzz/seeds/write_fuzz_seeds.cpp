// Writes the seed corpus of the fuzz targets, each into its folder under the folder given:
//   fuzz-seeds <corpus folder>
// The committed corpus (tests/fuzz/corpus) is this program's output; a test checks that it still is.
#include "SeedFolder.h"

int main(int argc, char** argv)
{
    return runSeedWriter(argc, argv, [](const std::filesystem::path& corpus) {
        writeBwfFileSeeds(SeedFolder(corpus, "bwf_file"));
        writeRegistryFileSeeds(SeedFolder(corpus, "registry_file"));
        writeHostSettingsSeeds(SeedFolder(corpus, "host_settings"));
        writeElfFileSeeds(SeedFolder(corpus, "elf_file"));
    });
}
