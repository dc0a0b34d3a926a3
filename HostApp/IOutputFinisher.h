// The last step of a job: what becomes of the temporary outputs of a correction pass (their
// metadata, their names, their place). The processing thread calls it once per completed
// correction pass whose results the plug-in delivered; it is never called after an aborted pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AudioFileGroup;
struct HostJobSettings;

class IOutputFinisher
{
public:
    virtual ~IOutputFinisher() = default;

    // group: the job's group, its inputs still open and every member's temporary output still
    // open for writing (group.temporaryPath(member) names it); summary: the 19 values of the
    // corrected programme's loudness summary as the plug-in handed them out (count is 19);
    // jobSettings: the job's own snapshot of the options and folders.
    // True when every output was placed; false leaves the temporary files that were not placed
    // where they are, and the job reports that the destination could not be stored.
    // notice: set to what the file information must tell the user of outputs that are not the
    // complete results they look like (one was not stored, or lacks its metadata); "" when none.
    // Processing thread, job mutex held; may do file I/O for as long as it needs.
    virtual bool finishOutputs(AudioFileGroup& group, const float* summary, std::int32_t count,
                               const HostJobSettings& jobSettings, std::string& notice) = 0;

    // After a finishOutputs that gave false: why an output was not placed and where, on one line
    // ("Permission denied: /path"), for the user's warning; "" when it cannot tell.
    virtual std::string failureCause() const { return {}; }
    // After a finishOutputs that gave false: the temporary outputs it left in the Temp folder in
    // place of results, for the warning to name them.
    virtual std::vector<std::string> keptTemporaries() const { return {}; }
};
