#include "OutputNaming.h"

#include "AudioFileNames.h"
#include "HostJobSettings.h"

#include <climits>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The widest descriptors a name carries: integrated loudness is gated at -70 LUFS, and a
// loudness range stays well below 100 LU; one digit more of each is kept in reserve.
constexpr std::size_t kWidestDescriptorsBytes = sizeof("_INT-100.0_LRA100.0") - 1;
// The widest "(n)" a placement adds: the rename policy numbers a taken name, and every policy
// numbers a name that is the source's own (OutputPlacement.cpp gives up after 100000).
constexpr std::size_t kWidestNumberBytes = sizeof("(100000)") - 1;

// "%2.1f" without the locale: one decimal, at least two characters (one decimal always gives
// three, so the width never pads). Empty for a value that is not finite: "nan" or "inf" would
// only mislead in a file name.
std::string oneDecimal(float value)
{
    if (!std::isfinite(value))
        return {};
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(value),
                                      std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

} // namespace

bool summaryHasWarning(const float* summary)
{
    std::uint32_t word = 0;
    std::memcpy(&word, &summary[kSummaryWarning], sizeof(word));
    return word != 0;
}

Bwf_Loudness_Fields loudnessFieldsFromSummary(const float* summary, bool update)
{
    Bwf_Loudness_Fields fields;
    if (!update)
        return fields;
    fields.update = true;
    fields.integratedLoudness = summary[kSummaryIntegratedLoudness];
    fields.loudnessRange = summary[kSummaryLoudnessRange];
    fields.maxTruePeak = *std::max_element(summary + kSummaryFirstTruePeak, summary + kSummaryLastTruePeak + 1);
    fields.maxMomentaryLoudness = summary[kSummaryMaxMomentary];
    fields.maxShortTermLoudness = summary[kSummaryMaxShortTerm];
    return fields;
}

std::string buildOutputName(const std::string& sourcePath, const float* summary, bool addDescriptors,
                            bool addWarning)
{
    std::string stem, extension;
    splitFileName(sourcePath, stem, extension);
    std::string name = stem;
    if (addDescriptors)
    {
        if (const std::string integrated = oneDecimal(summary[kSummaryIntegratedLoudness]); !integrated.empty())
            name += "_INT" + integrated;
        if (const std::string range = oneDecimal(summary[kSummaryLoudnessRange]); !range.empty())
            name += "_LRA" + range;
    }
    name += extension;
    if (addWarning && summaryHasWarning(summary))
        name = kWarningNamePrefix + name;
    return name;
}

std::string outputExtension(const std::string& sourcePath)
{
    std::string stem, extension;
    splitFileName(sourcePath, stem, extension);
    return extension;
}

std::string withWarningPrefix(const std::string& name)
{
    return name.rfind(kWarningNamePrefix, 0) == 0 ? name : kWarningNamePrefix + name;
}

std::string outputFolderFor(const std::string& sourcePath, const HostJobSettings& settings)
{
    return !settings.watchMode && settings.sameAsSource ? folderOfPath(sourcePath) : settings.destFolder;
}

std::size_t fileNameLimitBytes(const std::string& folder)
{
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : static_cast<std::size_t>(NAME_MAX);
}

std::size_t longestOutputNameBytes(const std::string& sourcePath, const HostJobSettings& settings)
{
    std::string stem, extension;
    splitFileName(sourcePath, stem, extension);
    return kWarningNamePrefix.size() + stem.size() + (settings.addDescriptors ? kWidestDescriptorsBytes : 0) +
           kWidestNumberBytes + extension.size();
}
