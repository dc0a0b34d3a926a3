// The names of audio files: stem and extension, the channel suffixes of surround files and the
// members of a stereo pair or 5.1 group. Paths are UTF-8 byte strings; every comparison is
// byte-wise and case-sensitive.
//
// A surround member's stem ends in its channel suffix, in member order ".L", ".R", ".C", ".LFE",
// ".Ls", ".Rs" (Mix.Ls.wav is member 4 of the group Mix.wav).
//
// Threads: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The channel suffixes by member index (= channel in the order L R C LFE Ls Rs).
inline constexpr std::array<const char*, 6> kSurroundSuffixes = {".L", ".R", ".C", ".LFE", ".Ls", ".Rs"};

// Splits the file name of path into stem and extension (with its dot) as std::filesystem does
// ("Mix.L.wav": "Mix.L" and ".wav"; ".wav": ".wav" and ""). True only when both are non-empty;
// stem and extension are set either way.
bool splitFileName(const std::string& path, std::string& stem, std::string& extension);

// The longest start of text (UTF-8) of at most maxBytes bytes that does not cut a character.
std::string utf8Prefix(const std::string& text, std::size_t maxBytes);

// The folder part of path: everything before its last "/", "/" for a file in the root, "." for
// a bare name.
std::string folderOfPath(const std::string& path);

// folder joined with name, with one "/" between them; an empty folder gives name.
std::string joinPath(const std::string& folder, const std::string& name);

// The member index (0 to 5) that path's channel suffix names. False, with *index untouched,
// when the name has no extension, its stem is shorter than 3 characters, or the stem ends in
// none of the suffixes. index may be null.
bool surroundChannelIndex(const std::string& path, std::int32_t* index);

// The file name of path; with stripSuffix, a channel suffix at the end of its stem is removed
// (Mix.Ls.wav gives Mix.wav). Names a group as a whole, for instance as its retry-counter key.
std::string groupBaseName(const std::string& path, bool stripSuffix);

// The members of the group that path belongs to, in member order, each in path's folder with
// path's extension. Empty when path does not pass checkAudioFile or has no channel suffix.
// Without checkMembers: all six member paths, whether the files exist or not. With checkMembers
// every member must pass checkAudioFile, else the result is empty, except that a group whose
// ".C" member is the first to fail gives the pair ".L", ".R".
std::vector<std::string> expandSurroundGroup(const std::string& path, bool checkMembers);

// The file name of the first member (in member order) of path's group that does not pass
// checkAudioFile: the one an incomplete group misses. "" when every member passes, or path has no
// group (see expandSurroundGroup).
std::string firstRefusedMember(const std::string& path);
