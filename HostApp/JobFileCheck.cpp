/*
 * Decides whether a source may start a job: the audio-file rules come first, and only for a file
 * they accept, whether its longest possible output name fits the destination folder's file-name
 * limit.
 */
#include "JobFileCheck.h"

#include "OutputNaming.h"

AudioFileVerdict examineOutputName(const std::string& path, const HostJobSettings& settings)
{
    AudioFileVerdict verdict;
    const std::size_t longest = longestOutputNameBytes(path, settings);
    const std::size_t limit = fileNameLimitBytes(outputFolderFor(path, settings));
    // A name of exactly limit bytes passes and keeps the default verdict.
    if (longest > limit)
    {
        verdict.reason = kNameTooLongReason;
        verdict.explanation = "the file name is too long: its output's name may need " + std::to_string(longest) +
                              " bytes, the destination folder takes at most " + std::to_string(limit);
    }
    return verdict;
}

AudioFileVerdict examineJobFile(const std::string& path, const HostJobSettings& settings)
{
    AudioFileVerdict verdict = examineAudioFile(path);
    return verdict.accepted() ? examineOutputName(path, settings) : verdict;
}
