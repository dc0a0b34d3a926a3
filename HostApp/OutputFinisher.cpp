#include "OutputFinisher.h"

#include "AudioFileGroup.h"

bool OutputFinisher::finishOutputs(AudioFileGroup& group, const float* summary, std::int32_t count,
                                   const HostJobSettings& jobSettings)
{
    bool kept = false;
    const bool placed = group.finishOutputs(summary, count, jobSettings, &kept);
    keptExisting_ = kept;
    return placed;
}
