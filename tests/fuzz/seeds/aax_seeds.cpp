// Writes the seed corpus of the AAX effect's chunk target from the chunks the product's AAX effect
// writes itself, fresh and with a factory preset selected. A program of its own: the AAX build of
// the plug-in core numbers its values differently from the VST 2.4 build plugin_seeds.cpp links.
//   build/fuzz/tests/fuzz/write_aax_seeds tests/fuzz/corpus
#include "FuzzAaxEffect.h"
#include "SeedCorpus.h"

#include <memory>
#include <string>

namespace
{
using seedcorpus::bytesOf;
using seedcorpus::Seeds;

// The AAX target's input: a byte that picks the chunk (even 'stch', odd 'srdc'), then its data.
Seeds aaxChunkSeeds()
{
    Seeds seeds;
    const auto effect = std::make_unique<fuzzsupport::OwnedAaxEffect>();
    const auto add = [&](const std::string& name) {
        seeds["stch-" + name + ".xml"] = '\0' + fuzzsupport::takeStateChunk(*effect);
        int dspSize = 0;
        const unsigned char* dspBytes = effect->GetDSPObject()->GetDSPChunk(dspSize);
        seeds["srdc-" + name + ".bin"] = '\1' + bytesOf(dspBytes, static_cast<std::size_t>(dspSize));
    };
    add("fresh");
    effect->SelectProgram(5);
    add("preset5");
    return seeds;
}
} // namespace

int main(int argc, char** argv)
{
    return seedcorpus::writeCorpora(argc, argv, {{"aax_state_chunk", aaxChunkSeeds}});
}
