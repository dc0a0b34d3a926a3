// The job core's last step over the real file system: AudioFileGroup::finishOutputs (metadata,
// names, placement), and what the watch-folder thread needs to know afterwards.
//
// Threads: finishOutputs runs on the processing thread; sourceStillNeeded may be read from any
// thread once the job has ended.
#pragma once

#include "IOutputFinisher.h"

#include <atomic>

class OutputFinisher : public IOutputFinisher
{
public:
    bool finishOutputs(AudioFileGroup& group, const float* summary, std::int32_t count,
                       const HostJobSettings& jobSettings, std::string& notice) override;

    // Whether the last finishOutputs dropped an output because policy 2 kept an older file of its
    // name, or placed one whose metadata could not be written: the source is then the only
    // complete copy of this result, so it must not be deleted.
    bool sourceStillNeeded() const { return sourceStillNeeded_; }

    // Processing thread, after finishOutputs.
    std::string failureCause() const override { return failureCause_; }
    std::vector<std::string> keptTemporaries() const override { return keptTemporaries_; }

private:
    std::atomic<bool> sourceStillNeeded_{false};
    std::string failureCause_;
    std::vector<std::string> keptTemporaries_;
};
