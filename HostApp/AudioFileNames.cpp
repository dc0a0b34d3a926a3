/*
 * Name helpers for audio files and their surround groups. They split a file name into stem and
 * extension, find a path's folder, and read a member index from the end of a stem by searching
 * kSurroundSuffixes. expandSurroundGroup builds, from the path of one member, the paths of every
 * member in suffix order, which is the member order openGroup takes. groupBaseName and
 * firstRefusedMember use the same suffix search. utf8Prefix cuts a name to a byte limit without
 * splitting a character.
 */
#include "AudioFileNames.h"

#include "AudioFileCheck.h"
#include "HostFolders.h"

#include <filesystem>
#include <string_view>

namespace {

constexpr std::int32_t kCentreMember = 2;

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The member index named by the end of stem, or -1. No suffix ends another one, so at most one
// matches and the order of the tests does not matter.
std::int32_t suffixIndexOfStem(std::string_view stem)
{
    // A stem shorter than three bytes is never taken as naming a member.
    if (stem.size() < 3)
        return -1;
    for (std::int32_t index = 0; index < static_cast<std::int32_t>(kSurroundSuffixes.size()); ++index)
    {
        if (endsWith(stem, kSurroundSuffixes[index]))
            return index;
    }
    return -1;
}

} // namespace

bool splitFileName(const std::string& path, std::string& stem, std::string& extension)
{
    const std::filesystem::path name = std::filesystem::path(path).filename();
    stem = name.stem().string();
    extension = name.extension().string();
    // A name without a stem or an extension gives false, such as "Mix", or ".hidden", whose
    // extension is empty.
    return !stem.empty() && !extension.empty();
}

std::string folderOfPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "Mix.wav" gives ".", "/Mix.wav" gives "/", and "/a/b/Mix.wav" gives "/a/b".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    appendPathElement(path, name);
    return path;
}

bool surroundChannelIndex(const std::string& path, std::int32_t* index)
{
    std::string stem, extension;
    if (!splitFileName(path, stem, extension))
        return false;
    const std::int32_t found = suffixIndexOfStem(stem);
    if (found < 0)
        return false;
    if (index != nullptr)
        *index = found;
    return true;
}

std::string groupBaseName(const std::string& path, bool stripSuffix)
{
    std::string stem, extension;
    const bool split = splitFileName(path, stem, extension);
    const std::int32_t index = split && stripSuffix ? suffixIndexOfStem(stem) : -1;
    if (index < 0)
        return std::filesystem::path(path).filename().string();
    // Only the suffix is cut and the extension is kept, so "Mix.L.wav" gives "Mix.wav", the name
    // all members share.
    stem.resize(stem.size() - std::string_view(kSurroundSuffixes[index]).size());
    return stem + extension;
}

std::vector<std::string> expandSurroundGroup(const std::string& path, bool checkMembers)
{
    std::int32_t index = -1;
    // The given file must itself pass checkAudioFile and end in a member suffix, else the result
    // is empty.
    if (!checkAudioFile(path, nullptr) || !surroundChannelIndex(path, &index))
        return {};
    std::string stem, extension;
    splitFileName(path, stem, extension);
    const std::string base = stem.substr(0, stem.size() - std::string_view(kSurroundSuffixes[index]).size());
    const std::string folder = std::filesystem::path(path).parent_path().string();

    std::vector<std::string> members;
    for (const char* suffix : kSurroundSuffixes)
    {
        std::string member = joinPath(folder, base + suffix + extension);
        if (checkMembers && !checkAudioFile(member, nullptr))
        {
            // Without a centre channel the front pair still makes a stereo job.
            if (members.size() == kCentreMember)
                return members;
            return {};
        }
        members.push_back(std::move(member));
    }
    return members;
}

std::string utf8Prefix(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // For "abcé" with maxBytes 4, text[4] is the second byte of é, so end steps back to 3 and the
    // result is "abc", shorter than the limit but never ending in half a character.
    std::size_t end = maxBytes;
    // A continuation byte (10xxxxxx) at the cut belongs to the character before it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string firstRefusedMember(const std::string& path)
{
    // The group is expanded unchecked, so each member is tested here in order. The result is ""
    // when all members pass or when path names no group.
    for (const std::string& member : expandSurroundGroup(path, false))
    {
        if (!checkAudioFile(member, nullptr))
            return groupBaseName(member, false);
    }
    return {};
}
