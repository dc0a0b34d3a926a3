/*
 * Parses the ds64 chunk's 64-bit sizes into the shared ds64Values for the form and data chunk, and
 * rebuilds its 28-byte payload from them.
 */
#include "Riff_WAVE_ds64.h"

#include "ChunkExceptions.h"

void Riff_WAVE_ds64::Read()
{
    Chunk_Global& global = *owner_;
    // This method is the only one shown that sets ds64Values, so a set value means a second chunk.
    if (global.ds64Values)
    {
        throw exception_valid("2 ds64 chunks");
    }
    readPayload();
    Ds64Values values;
    values.riffSize = readUInt<std::uint64_t>();
    values.dataSize = readUInt<std::uint64_t>();
    values.sampleCount = readUInt<std::uint64_t>();
    const std::uint32_t tableLength = readUInt<std::uint32_t>();
    if (values.riffSize < 4) // the form type alone takes 4 bytes
    {
        throw exception_valid("riffSize");
    }
    if (tableLength != 0)
    {
        throw exception_valid("extended ds64 is not supported");
    }
    // The values are stored only after both checks pass, so a refused chunk leaves no sizes
    // behind.
    global.ds64Values = values;
}

void Riff_WAVE_ds64::Modify()
{
    Chunk_Global& global = *owner_;
    Ds64Values& values = global.ds64Values ? *global.ds64Values : global.ds64Values.emplace();
    // A zero block align would divide by zero, so the sample count is only derived from a nonzero
    // one. For example, dataSize 4,800,000 with blockAlign 4 gives 1,200,000.
    if ((values.sampleCount == 0 || values.sampleCount == Ds64Values::unknown) && global.fmtValues &&
        global.fmtValues->blockAlign != 0)
    {
        values.sampleCount = values.dataSize / global.fmtValues->blockAlign;
    }
    // The payload is zeroed before writing: 8 + 8 + 8 + 4 bytes, with the cursor writing from the
    // start.
    replacePayload(std::vector<std::uint8_t>(payloadBytes, 0));
    writeUInt64(values.riffSize);
    writeUInt64(values.dataSize);
    writeUInt64(values.sampleCount);
    writeUInt<std::uint32_t>(0); // no table of other chunk sizes
    markModifiedAndResized();
}

void Riff_WAVE_ds64::Write()
{
    writePayloadFromMemory();
}
