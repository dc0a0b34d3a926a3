// The name and the loudness record of a corrected file, from the source's name and the
// LoudnessSummary of its correction pass (19 floats; those read here are listed below).
//
// Numbers in names are formatted in the C locale whatever the process locale is: a name must not
// change with the user's language.
//
// Threads: any thread; pure functions.
#pragma once

#include "Bwf_Loudness_Fields.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct HostJobSettings;

// What marks the name of an output that is not a plain, complete result.
inline const std::string kWarningNamePrefix = "_warning_";

// The values of a LoudnessSummary that naming and the bext fields read.
inline constexpr std::int32_t kSummaryValueCount = 19;
inline constexpr std::int32_t kSummaryIntegratedLoudness = 0;   // LUFS
inline constexpr std::int32_t kSummaryLoudnessRange = 1;        // LU
inline constexpr std::int32_t kSummaryFirstTruePeak = 2;        // dBTP, channels 0 to 5 in 2 to 7
inline constexpr std::int32_t kSummaryLastTruePeak = 7;
inline constexpr std::int32_t kSummaryMaxMomentary = 14;        // LUFS
inline constexpr std::int32_t kSummaryMaxShortTerm = 15;        // LUFS
inline constexpr std::int32_t kSummaryWarning = 17;             // a 32-bit word carried as a float

// Whether the summary's warning word is set: any non-zero bit pattern counts, -0.0 included.
// summary holds kSummaryValueCount floats.
bool summaryHasWarning(const float* summary);

// The record for transferMetadata: with update, the flag set and integrated loudness, loudness
// range, the largest true peak of the six channels, maximum momentary and short-term loudness;
// without, the flag off and every value 0. summary holds kSummaryValueCount floats.
Bwf_Loudness_Fields loudnessFieldsFromSummary(const float* summary, bool update);

// The output file name of sourcePath (its file name; the folder is not used): the stem, then with
// addDescriptors "_INT" and "_LRA" with the integrated loudness and the loudness range as
// printf's "%2.1f" writes them (a part whose value is not finite is left out), then the
// extension; with addWarning and a set warning word, "_warning_" in front of it all.
// Mix.wav with -23.04 and 5.43 gives "Mix_INT-23.0_LRA5.4.wav". summary holds
// kSummaryValueCount floats.
std::string buildOutputName(const std::string& sourcePath, const float* summary, bool addDescriptors,
                            bool addWarning);

// The extension buildOutputName ends the output name of sourcePath with: the source's own (its
// dot included), or "" for a source without one.
std::string outputExtension(const std::string& sourcePath);

// name with kWarningNamePrefix in front, unless it has it already: the name of an output that
// lacks part of what a result carries (its metadata could not be written).
std::string withWarningPrefix(const std::string& name);

// The folder the output of sourcePath goes to: the destination folder; outside watch mode with
// "Same as source file location", the source's own folder (in watch mode an output there would be
// scanned as a new source).
std::string outputFolderFor(const std::string& sourcePath, const HostJobSettings& settings);

// The most bytes a file name may take in folder: the file system's own limit, NAME_MAX when it
// cannot be asked.
std::size_t fileNameLimitBytes(const std::string& folder);

// The most bytes the output name of sourcePath can take under settings, whatever the measured
// values: the warning prefix (an output without its metadata carries it whatever addWarning
// says), the stem, with addDescriptors both descriptors at their widest, the widest "(n)" a
// placement may add, and the extension.
std::size_t longestOutputNameBytes(const std::string& sourcePath, const HostJobSettings& settings);
