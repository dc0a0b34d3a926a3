// The job core's last step over the real file system: AudioFileGroup::finishOutputs (metadata,
// names, placement), and what the watch-folder thread needs to know afterwards.
//
// Threads: finishOutputs runs on the processing thread; keptExistingFile may be read from any
// thread once the job has ended.
#pragma once

#include "IOutputFinisher.h"

#include <atomic>

class OutputFinisher : public IOutputFinisher
{
public:
    bool finishOutputs(AudioFileGroup& group, const float* summary, std::int32_t count,
                       const HostJobSettings& jobSettings) override;

    // Whether the last finishOutputs dropped an output because policy 2 kept an older file of its
    // name: the source is then the only copy of this result, so it must not be deleted.
    bool keptExistingFile() const { return keptExisting_; }

private:
    std::atomic<bool> keptExisting_{false};
};
