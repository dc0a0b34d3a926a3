/*
 * Wraps AudioFileGroup::finishOutputs, moving its report's failure, kept temporaries and notice
 * out for the caller and later readers.
 */
#include "OutputFinisher.h"

#include "AudioFileGroup.h"

bool OutputFinisher::finishOutputs(AudioFileGroup& group, const float* summary, std::int32_t count,
                                   const HostJobSettings& jobSettings, std::string& notice)
{
    AudioFileGroup::FinishReport report;
    const bool placed = group.finishOutputs(summary, count, jobSettings, &report);
    // Either flag means the source holds the only complete result.
    sourceStillNeeded_ = report.keptExisting || report.metadataMissing;
    failureCause_ = std::move(report.failure);
    keptTemporaries_ = std::move(report.keptTemporaries);
    notice = std::move(report.notice);
    return placed;
}
