// The product's state chunk (BinaryStateChunk.h) for bank and program requests alike.
#include "CSRVMivoVST2.h"

#include "BinaryStateChunk.h"
#include "CSRVMivoPlugInDSP.h"

#include <optional>
#include <span>
#include <vector>

VstInt32 CSRVMivoVST2::getChunk(void** data, bool)
{
    std::vector<float> values(static_cast<std::size_t>(numParams));
    for (VstInt32 index = 0; index < numParams; ++index)
    {
        values[static_cast<std::size_t>(index)] = getParameter(index);
    }
    int dspSize = 0;
    const unsigned char* dspBytes = dsp->GetDSPChunk(dspSize);
    std::span<const unsigned char> dspChunk;
    if (dspBytes != nullptr && dspSize > 0)
    {
        dspChunk = std::span<const unsigned char>(dspBytes, static_cast<std::size_t>(dspSize));
    }
    // Made in full before the last buffer goes: the host gets a new one every time.
    std::vector<char> next = BinaryStateChunk::write(values, dspChunk);
    chunk.swap(next);
    *data = chunk.data();
    return static_cast<VstInt32>(chunk.size());
}

VstInt32 CSRVMivoVST2::setChunk(const void* data, VstInt32 byteSize, bool)
{
    int dspSize = 0;
    // Only the size of the DSP object's current bytes is wanted here, to recognise a chunk that
    // carries them; the returned pointer is dropped.
    dsp->GetDSPChunk(dspSize);
    // A zero or negative size is refused before the cast below, where a negative size would turn
    // into a huge unsigned one.
    if (byteSize <= 0)
    {
        return 0;
    }
    const auto size = static_cast<std::size_t>(byteSize);
    const std::size_t valueCount = static_cast<std::size_t>(numParams);
    const std::optional<std::vector<float>> values = BinaryStateChunk::readValues(data, size, valueCount);
    if (!values)
    {
        return 0;
    }
    const std::size_t valueBytes = valueCount * BinaryStateChunk::kValueBytes;
    // With eight parameters and two DSP bytes, valueBytes is 32: a 34-byte chunk restores the DSP
    // bytes too, while a 33- or 40-byte chunk sets only the values.
    const bool withDspChunk = dspSize > 0 && size == valueBytes + static_cast<std::size_t>(dspSize);
    // The values are set inside the callable that RestoreState receives along with the DSP bytes
    // (or null and 0).
    dsp->RestoreState(
        [this, &values, valueCount] {
            // setParameter clamps each value into 0..1.
            for (std::size_t index = 0; index < valueCount; ++index)
            {
                setParameter(static_cast<VstInt32>(index), (*values)[index]);
            }
        },
        withDspChunk ? static_cast<const unsigned char*>(data) + valueBytes : nullptr, withDspChunk ? dspSize : 0);
    // Answers 0 whether or not the chunk was applied.
    return 0;
}
