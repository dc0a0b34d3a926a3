#pragma once

// Audio files written and read back with libsndfile for the tests of the audio file group.

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// The content of a test file: a sample for every frame and channel.
using SampleAt = std::function<float(std::int64_t frame, int channel)>;

// A pattern that tells every frame and channel apart and stays well inside full scale: a ramp
// over 1000 frames, offset per channel. Exact in float and 24-bit files; within one step in
// 16-bit files.
inline float rampSample(std::int64_t frame, int channel)
{
    return static_cast<float>(frame % 1000 - 500) / 2048.0f + static_cast<float>(channel) / 16.0f;
}

// A constant per channel (channel c holds (c + 1) / 10).
inline float channelConstant(std::int64_t, int channel)
{
    return static_cast<float>(channel + 1) / 10.0f;
}

// libsndfile's strings (SF_STR_*) of a file.
using SoundStrings = std::map<int, std::string>;

// Writes a file of format, channels and rate holding frames of sample(frame, channel), with
// strings set before the audio.
inline void writeSoundFile(const std::string& path, int format, int channels, int rate, std::int64_t frames,
                           const SampleAt& sample = rampSample, const SoundStrings& strings = {})
{
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    for (const auto& [id, text] : strings)
        sf_set_string(file, id, text.c_str());
    std::vector<float> block;
    constexpr std::int64_t kChunkFrames = 4096;
    for (std::int64_t start = 0; start < frames; start += kChunkFrames)
    {
        const std::int64_t count = std::min(kChunkFrames, frames - start);
        block.resize(static_cast<std::size_t>(count * channels));
        for (std::int64_t frame = 0; frame < count; ++frame)
            for (int channel = 0; channel < channels; ++channel)
                block[static_cast<std::size_t>(frame * channels + channel)] = sample(start + frame, channel);
        sf_writef_float(file, block.data(), count);
    }
    if (sf_close(file) != 0)
        throw std::runtime_error("cannot close " + path);
}

// A file as libsndfile reads it: its stream, its strings and its samples (interleaved).
struct SoundFileContent
{
    SF_INFO info{};
    SoundStrings strings;
    std::vector<float> samples;
};

inline SoundFileContent readSoundFile(const std::string& path)
{
    SoundFileContent content;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &content.info);
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    for (int id = SF_STR_FIRST; id <= SF_STR_LAST; ++id)
        if (const char* text = sf_get_string(file, id))
            content.strings[id] = text;
    content.samples.resize(static_cast<std::size_t>(content.info.frames * content.info.channels));
    const sf_count_t read = sf_readf_float(file, content.samples.data(), content.info.frames);
    sf_close(file);
    if (read != content.info.frames)
        throw std::runtime_error("short read of " + path);
    return content;
}

// Cuts the file at path to its first bytes: a recording whose end never arrived.
inline void cutFileTo(const std::string& path, std::int64_t bytes)
{
    if (::truncate(path.c_str(), static_cast<off_t>(bytes)) != 0)
        throw std::runtime_error("cannot cut " + path);
}

// Stores size in the RIFF header's size field (offset 4) and in the size field of the first
// "data" chunk of the WAV file at path: 0 gives the header a writer leaves until it has finished.
inline void setWavSizeFields(const std::string& path, std::uint32_t riffSize, std::uint32_t dataSize)
{
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr)
        throw std::runtime_error("cannot open " + path);
    std::vector<unsigned char> head(4096);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    const auto put = [&](long offset, std::uint32_t value) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        std::fseek(file, offset, SEEK_SET);
        std::fwrite(bytes, 1, 4, file);
    };
    const std::string text(head.begin(), head.end());
    const std::size_t data = text.find("data", 12);
    if (data == std::string::npos)
    {
        std::fclose(file);
        throw std::runtime_error("no data chunk in " + path);
    }
    put(4, riffSize);
    put(static_cast<long>(data + 4), dataSize);
    std::fclose(file);
}

// Writes a WAV file whose data chunk holds an MPEG Layer III stream (format tag 0x0055), as some
// programs write them: frames of a quiet sine, encoded by libsndfile, in a RIFF WAVE of its own.
inline void writeMp3InWav(const std::string& path, int channels, int rate, std::int64_t frames)
{
    const std::string mp3Path = path + ".mp3";
    writeSoundFile(mp3Path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, channels, rate, frames,
                   [](std::int64_t frame, int) { return 0.3f * std::sin(0.05f * static_cast<float>(frame)); });
    std::string stream;
    if (std::FILE* in = std::fopen(mp3Path.c_str(), "rb"))
    {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), in)) > 0;)
            stream.append(buffer, got);
        std::fclose(in);
    }
    ::unlink(mp3Path.c_str());
    const auto le16 = [](std::string& out, std::uint32_t value) {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>((value >> 8) & 0xFF);
    };
    const auto le32 = [&](std::string& out, std::uint32_t value) {
        le16(out, value & 0xFFFF);
        le16(out, value >> 16);
    };
    std::string format;  // MPEGLAYER3WAVEFORMAT
    le16(format, 0x0055);
    le16(format, static_cast<std::uint32_t>(channels));
    le32(format, static_cast<std::uint32_t>(rate));
    le32(format, 16000);  // bytes per second at 128 kbit/s
    le16(format, 1);
    le16(format, 0);
    le16(format, 12);
    le16(format, 1);     // MPEGLAYER3_ID_MPEG
    le32(format, 2);     // MPEGLAYER3_FLAG_PADDING_OFF
    le16(format, 1152);  // block size
    le16(format, 1);
    le16(format, 0);
    std::string body = "WAVEfmt ";
    le32(body, static_cast<std::uint32_t>(format.size()));
    body += format;
    body += "fact";
    le32(body, 4);
    le32(body, static_cast<std::uint32_t>(frames));
    body += "data";
    le32(body, static_cast<std::uint32_t>(stream.size()));
    body += stream;
    if (stream.size() % 2 != 0)
        body += '\0';
    std::string file = "RIFF";
    le32(file, static_cast<std::uint32_t>(body.size()));
    file += body;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size())
        throw std::runtime_error("cannot write " + path);
    std::fclose(out);
}
