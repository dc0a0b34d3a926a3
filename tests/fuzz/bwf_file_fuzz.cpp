// A WAV, RF64 or Broadcast-Wave file from outside, as MivoHost meets it twice: as the source of a
// metadata transfer into a small output of its own, and opened in the file handler, read, edited
// and saved. Beyond running clean:
// - the transfer never writes into its source; when it answers true, the output parses with its
//   audio untouched and the loudness values as written, and has grown by no more than the
//   estimate of the free-space check; when it answers false, the output is as it was;
// - every value the handler shows is UTF-8;
// - the source's fields that the rules take reach the output as they were;
// - a save that succeeds leaves a file that parses, with the same audio, the values set and every
//   other field as it was; a save that fails, or a file that does not parse, leaves the file as it
//   was.
#include "Bwf_File.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "MetadataTransfer.h"
#include "TextConversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const char* what)
{
    fuzzCheckFailed("bwf_file", what);
}

[[noreturn]] void failOnField(const std::string& name, const std::string& expected, const std::string& found,
                              const char* what)
{
    std::fprintf(stderr, "%s: \"%s\" expected, \"%s\" found\n", name.c_str(), expected.c_str(), found.c_str());
    fail(what);
}

Bytes fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void putLittleEndian(Bytes& bytes, std::uint32_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A processed output as small as it gets: 48 kHz 16-bit stereo PCM, 64 frames.
Bytes smallOutput()
{
    constexpr std::uint32_t kAudioBytes = 64 * 4;
    Bytes bytes;
    const auto text = [&bytes](const char* code) { bytes.insert(bytes.end(), code, code + 4); };
    text("RIFF");
    putLittleEndian(bytes, 4 + (8 + 16) + (8 + kAudioBytes), 4);
    text("WAVE");
    text("fmt ");
    putLittleEndian(bytes, 16, 4);
    putLittleEndian(bytes, 1, 2);          // PCM
    putLittleEndian(bytes, 2, 2);          // channels
    putLittleEndian(bytes, 48000, 4);      // sample rate
    putLittleEndian(bytes, 48000 * 4, 4);  // byte rate
    putLittleEndian(bytes, 4, 2);          // block align
    putLittleEndian(bytes, 16, 2);         // bits per sample
    text("data");
    putLittleEndian(bytes, kAudioBytes, 4);
    for (std::uint32_t i = 0; i < kAudioBytes; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return bytes;
}

// FNV-1a: picks the handler's options and the loudness values from the input, so that one input
// always takes the same way.
std::uint32_t hashOf(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

bool isUtf8(const std::string& text)
{
    return win32::utf8ToUtf16(text, win32::InvalidUtf8::Refuse).has_value();
}

// The digest of the audio as the handler computes it while parsing; empty when the file does not
// parse.
std::string audioDigest(const std::string& path)
{
    Bwf_File file;
    file.generateDataMd5 = true;
    if (!file.open(path))
        return {};
    return file.get("MD5Generated");
}

// The fields whose value follows from others: the bext version rises with the fields a chunk
// holds, and the time reference reads differently at another sample rate.
bool isDerivedField(const std::string& name)
{
    return name == "BextVersion" || name == "TimeReference (translated)";
}

// Opens a file the code under test wrote (what names it in a failure): it must parse, with the
// audio whose digest is given.
void openWritten(Bwf_File& file, const std::string& path, const std::string& digest, const std::string& what)
{
    file.generateDataMd5 = true;
    if (!file.open(path))
        fail((what + " does not parse").c_str());
    if (file.get("MD5Generated") != digest)
        fail((what + " has other audio").c_str());
}

// A value with its line ends as a value set takes them: CR LF, LF CR and a lone CR become LF,
// then every LF becomes CR LF.
std::string withCrLfLineEnds(const std::string& text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c != '\r' && c != '\n')
        {
            result += c;
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c)
            ++i;
        result += "\r\n";
    }
    return result;
}

// Whether a value copied into another file reads there as it should: with its line ends as a
// value set takes them, and a time reference that reads "0" in a file whose bext chunk holds other
// values and empty in one without, both meaning none.
bool copiedAsItWas(const std::string& name, const std::string& source, const std::string& copy)
{
    if (name == "TimeReference" && (source.empty() || copy.empty()))
        return (source.empty() || source == "0") && (copy.empty() || copy == "0");
    return withCrLfLineEnds(source) == copy;
}

void transferInto(const std::string& sourcePath, const Bytes& source, std::uint32_t hash)
{
    static const Bytes output = smallOutput();
    const std::string outputPath = (FuzzScratch::folder() / "output.wav").string();
    writeFile(outputPath, output);
    static const std::string outputDigest = audioDigest(outputPath);
    if (outputDigest.empty())
        fail("the small output does not parse");

    Bwf_Loudness_Fields loudness;
    loudness.update = (hash & 1) != 0;
    loudness.integratedLoudness = -23.0f;
    loudness.loudnessRange = 7.5f;
    loudness.maxTruePeak = (hash & 2) != 0 ? std::numeric_limits<float>::quiet_NaN() : -1.0f;
    loudness.maxMomentaryLoudness = (hash & 4) != 0 ? std::numeric_limits<float>::infinity() : -18.25f;
    loudness.maxShortTermLoudness = -20.5f;

    std::string failure;
    const bool transferred = transferMetadata(sourcePath, outputPath, loudness, &failure);
    if (fileBytes(sourcePath) != source)
        fail("the transfer wrote into its source");
    if (!transferred)
    {
        if (failure.empty() || !isUtf8(failure))
            fail("a failed transfer gives no reason, or one that is not UTF-8");
        if (fileBytes(outputPath) != output)
        {
            std::fprintf(stderr, "the transfer's failure: %s\n", failure.c_str());
            fail("a failed transfer changed the output");
        }
        return;
    }

    const std::uint64_t writtenSize = fileBytes(outputPath).size();
    if (writtenSize > output.size() && writtenSize - output.size() > metadataGrowthBytes(sourcePath))
        fail("the transfer added more than its estimate of what it adds");

    Bwf_File written;
    openWritten(written, outputPath, outputDigest, "the output of a transfer");
    // Every field of the source whose value the rules take reaches the output as it was; the
    // loudness values, when measured, are the output's own.
    Bwf_File sourceFile;
    if (!sourceFile.open(sourcePath))
        fail("a source that transferred does not open");
    Bwf_File checker;
    for (const auto& [name, value] : sourceFile.listFields())
    {
        if ((loudness.update && Bwf_File::isLoudnessKey(Bwf_File::fieldKey(name))) || isDerivedField(name) ||
            !checker.validate(name, value, Bwf_Rules::requirements()))
            continue;
        if (!copiedAsItWas(name, value, written.get(name)))
            failOnField(name, value, written.get(name), "a field the rules take did not reach the output as it was");
    }
    if (loudness.update)
    {
        const std::array<std::pair<const char*, const char*>, 5> expected = {{
            {"LoudnessValue", "-23.00"},
            {"LoudnessRange", "7.50"},
            {"MaxTruePeakLevel", std::isnan(loudness.maxTruePeak) ? "" : "-1.00"},
            {"MaxMomentaryLoudness", std::isinf(loudness.maxMomentaryLoudness) ? "" : "-18.25"},
            {"MaxShortTermLoudness", "-20.50"},
        }};
        for (const auto& [name, value] : expected)
        {
            if (written.get(name) != value)
                fail("a loudness value of the transfer does not read back as written");
        }
    }
}

// Every field, pseudo-field and joined line the handler shows.
void readEveryField(const Bwf_File& file)
{
    for (const auto& [name, value] : file.listFields())
    {
        if (!isUtf8(value))
            fail("a field's value is not UTF-8");
    }
    for (const char* name : {"XMP", "aXML", "iXML", "MD5Stored", "MD5Generated", "bext", "INFO", "errors",
                             "information", "sample rate"})
    {
        if (!isUtf8(file.get(name)))
            fail("a field's value is not UTF-8");
    }
}

// The fields a save writes, with their values.
std::vector<std::pair<std::string, std::string>> shownFields(const Bwf_File& file)
{
    std::vector<std::pair<std::string, std::string>> fields = file.listFields();
    for (const char* name : {"XMP", "aXML", "iXML", "MD5Stored"})
        fields.emplace_back(name, file.get(name));
    return fields;
}

void editAndSave(const std::string& path, const Bytes& input, std::uint32_t hash)
{
    Bwf_File file;
    file.generateDataMd5 = true;
    file.allowPaddingCorrection = (hash & 0x10) != 0;
    file.metadataAfterData = (hash & 0x20) != 0;
    file.verifyMd5 = (hash & 0x40) != 0;
    file.embedMd5 = (hash & 0x80) != 0;
    file.rejectRiff2Rf64 = (hash & 0x100) != 0;
    file.replaceStoredMd5 = (hash & 0x4000) != 0;
    if (!file.open(path))
    {
        if (!file.get("Description").empty() || file.isModified() || file.save())
            fail("a file that does not parse shows values or saves");
        if (fileBytes(path) != input)
            fail("a file that does not parse was written");
        return;
    }
    readEveryField(file);
    const std::string digest = file.get("MD5Generated");
    const std::vector<std::pair<std::string, std::string>> before = shownFields(file);

    const Bwf_Rules rules = Bwf_Rules::requirements();
    std::vector<std::pair<const char*, const char*>> edits = {
        {"Description", "Fuzzed and saved"},
        {"IART", "Mivo"},
        {"LoudnessValue", "-23.00"},
        {"OriginationDate", "2024-05-06"},
    };
    if ((hash & 0x800) != 0)
        edits.emplace_back("CodingHistory", "A=PCM,F=48000,W=16,M=stereo,T=edit\r\n");
    if ((hash & 0x1000) != 0)
        edits.emplace_back("ICMT", "Saved twice");
    if ((hash & 0x2000) != 0)
        edits.emplace_back("XMP", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    std::vector<std::pair<const char*, const char*>> taken;
    for (const auto& edit : edits)
    {
        if (file.set(edit.first, edit.second, rules))
            taken.push_back(edit);
    }
    if ((hash & 0x200) != 0)
        file.set("TimeReference (translated)", "01:00:00.000", rules);
    if ((hash & 0x400) != 0)
        file.remove("ixml");
    readEveryField(file);

    if (!file.save())
    {
        if (fileBytes(path) != input)
            fail("a failed save changed the file");
        return;
    }
    Bwf_File saved;
    openWritten(saved, path, digest, "a saved file");
    for (const auto& [name, value] : taken)
    {
        if (saved.get(name) != value)
            fail("a value set and saved does not read back");
    }
    // Nothing else changed: every other field reads as before the save.
    for (const auto& [name, value] : before)
    {
        const bool edited =
            std::any_of(edits.begin(), edits.end(), [&field = name](const auto& edit) { return field == edit.first; });
        if (edited || isDerivedField(name) || name == "TimeReference" || name == "iXML" || name == "MD5Stored")
            continue;
        if (saved.get(name) != value)
            failOnField(name, value, saved.get(name), "a save changed a field that was not set");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, data + size);
    const std::uint32_t hash = hashOf(data, size);
    const std::string path = FuzzScratch::writeFile("input.wav", data, size);
    transferInto(path, input, hash);
    editAndSave(path, input, hash);
    return 0;
}
