/*
 * Copies metadata from one parsed file into another. copyChunksFrom runs three steps: it copies
 * the axml, ixml and xmp fields under the requirement rules, then the stored MD5 digest, then
 * appends the source's unparsed WAVE chunks that the destination lacks. copyFieldFrom copies a
 * single field and passes the source's field record along, so that the bytes the value was read
 * from can follow it.
 */
#include "Bwf_File.h"

#include "Riff_WAVE_cstm.h"

#include <set>
#include <typeinfo>

namespace
{
// Chunks that describe the source's samples, which the output's are not.
bool describesSourceSamples(const Riff_Base& node)
{
    return node.code() == ChunkCodes::peak || node.code() == ChunkCodes::levl;
}

// A chunk the parser kept as it was: a plain node, of no kind the engine reads into fields.
bool isKeptVerbatim(const Riff_Base& node)
{
    return typeid(node) == typeid(Riff_Base);
}

// Copies nothing if either digest is empty. When the destination's generated audio digest matches
// the source's, the source's stored digest carries over; otherwise the destination's own generated
// digest is stored.
void copyStoredDigest(Bwf_File& destination, const Bwf_File& source, const Bwf_Rules& rules)
{
    const std::string stored = source.get("MD5Stored");
    const std::string ownAudio = destination.get("MD5Generated");
    if (stored.empty() || ownAudio.empty())
    {
        return;
    }
    const bool sameAudio = ownAudio == source.get("MD5Generated");
    destination.setCopied("MD5Stored", sameAudio ? stored : ownAudio, rules);
}

void copyVerbatimChunks(Riff& destinationRoot, const Riff& sourceRoot)
{
    Riff_Base* destinationForm = destinationRoot.waveForm();
    const Riff_Base* sourceForm = sourceRoot.waveForm();
    if (destinationForm == nullptr || sourceForm == nullptr)
    {
        return;
    }
    // Holds only the codes the destination had before this loop, so a chunk code that appears
    // twice in the source is not filtered against itself.
    std::set<ChunkCode> present;
    for (const std::unique_ptr<Riff_Base>& child : destinationForm->children())
    {
        present.insert(child->code());
    }
    bool appended = false;
    for (const std::unique_ptr<Riff_Base>& child : sourceForm->children())
    {
        if (!isKeptVerbatim(*child) || describesSourceSamples(*child) || present.count(child->code()) != 0)
        {
            continue;
        }
        // Each copy is built from the source node and tied to the destination's global state.
        destinationForm->appendNewChild(std::make_unique<Riff_WAVE_cstm>(*child, &destinationRoot.global()));
        appended = true;
    }
    if (appended)
    {
        // The form's flags rise to the root, which save then writes.
        destinationRoot.modifyPath(ChunkCodes::wave);
    }
}
} // namespace

bool Bwf_File::copyFieldFrom(const Bwf_File& source, const std::string& name, Bwf_Rules rules)
{
    return setText(name, source.get(name), rules, ValueOrigin::copied, source.recordOf(chunkFieldsFor(name)));
}

void Bwf_File::copyChunksFrom(Bwf_File& destination, const Bwf_File& source)
{
    // Nothing is copied unless both files were parsed.
    if (!destination.parsed_ || !source.parsed_)
    {
        return;
    }
    const Bwf_Rules rules = Bwf_Rules::requirements();
    for (const char* key : {"axml", "ixml", "xmp"})
    {
        destination.setCopied(key, source.get(key), rules);
    }
    copyStoredDigest(destination, source, rules);
    copyVerbatimChunks(*destination.root_, *source.root_);
}
