// Writes the seed corpus of the AAX effect's chunk target from the chunks the product's AAX effect
// writes itself, fresh and with a factory preset selected. A program of its own: the AAX build of
// the plug-in core numbers its values differently from the VST 2.4 build write_plugin_seeds.cpp
// links.
//   build/test/tests/fuzz/seeds/fuzz-seeds-aax tests/fuzz/corpus
#include "FuzzAaxEffect.h"
#include "SeedFolder.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// The AAX target's input: a byte that picks the chunk (even 'stch', odd 'srdc'), then its data.
void writeAaxChunkSeeds(const SeedFolder& seeds)
{
    const auto effect = std::make_unique<fuzzsupport::OwnedAaxEffect>();
    const auto add = [&](const std::string& name) {
        seeds.write("stch-" + name + ".xml", '\0' + fuzzsupport::takeStateChunk(*effect));
        int dspSize = 0;
        const unsigned char* dspBytes = effect->GetDSPObject()->GetDSPChunk(dspSize);
        seeds.write("srdc-" + name + ".bin",
                    '\1' + std::string(reinterpret_cast<const char*>(dspBytes), static_cast<std::size_t>(dspSize)));
    };
    add("fresh");
    effect->SelectProgram(5);
    add("preset5");
}
} // namespace

int main(int argc, char** argv)
{
    return runSeedWriter(argc, argv, [](const std::filesystem::path& corpus) {
        fuzzsupport::sealEnvironment();
        writeAaxChunkSeeds(SeedFolder(corpus, "aax_state_chunk"));
    });
}
