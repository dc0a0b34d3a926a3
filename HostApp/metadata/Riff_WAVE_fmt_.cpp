/*
 * Parses the fmt chunk's fixed fields into the owner's fmtValues. It refuses a second fmt chunk,
 * and a PCM chunk whose byte rate disagrees with its bits per sample, channels and sample rate.
 */
#include "Riff_WAVE_fmt_.h"

#include "ChunkExceptions.h"

namespace
{
constexpr std::uint16_t pcmFormatTag = 1; // WAVE_FORMAT_PCM
} // namespace

void Riff_WAVE_fmt_::Read()
{
    // A set fmtValues means an earlier fmt chunk of this file was already read.
    if (owner_->fmtValues)
    {
        throw exception_valid("2 fmt_ chunks");
    }
    readPayload();
    FmtValues values;
    values.formatTag = readUInt<std::uint16_t>();
    values.channels = readUInt<std::uint16_t>();
    values.sampleRate = readUInt<std::uint32_t>();
    values.byteRate = readUInt<std::uint32_t>();
    values.blockAlign = readUInt<std::uint16_t>();
    values.bitsPerSample = readUInt<std::uint16_t>();
    // Compared in 32-bit arithmetic, the width of the fields themselves.
    const std::uint32_t bitsPerSecond = values.byteRate * 8u;
    const std::uint32_t expectedBitsPerSecond =
        static_cast<std::uint32_t>(values.bitsPerSample) * values.channels * values.sampleRate;
    // The check applies only to PCM with a nonzero bits per sample. For 16-bit stereo at 48000 Hz,
    // 16 × 2 × 48000 = 1536000, so the byte rate must be 192000.
    if (values.formatTag == pcmFormatTag && values.bitsPerSample != 0 && bitsPerSecond != expectedBitsPerSecond)
    {
        throw exception_valid("fmt_");
    }
    // Stored only after every check passes, so a throw leaves fmtValues unset.
    owner_->fmtValues = values;
}
