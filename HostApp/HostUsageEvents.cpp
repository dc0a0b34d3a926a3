#include "HostUsageEvents.h"

#include "StatisticsConstants.h"

namespace {

UsageEventRecord specificAction(const char* action, const std::string& label)
{
    UsageEventRecord hit;
    hit.eventCategory = statistics::kCategorySpecificActions;
    hit.eventAction = action;
    hit.eventLabel = label;
    hit.flags = kHitStandAloneFields;
    return hit;
}

} // namespace

std::optional<UsageEventRecord> makeHostUsageHit(std::int32_t code, const std::string& text)
{
    using namespace statistics;
    switch (code) {
    case kUsageSettingsTab: {
        UsageEventRecord hit;
        hit.screenName = kScreenSettingsTab;
        hit.flags = kHitStandAloneFields;
        return hit;
    }
    case kUsageFileChosen:
        return specificAction(kActionFileChosen, text);
    case kUsageFileDropped:
        return specificAction(kActionFileDropped, text);
    case kUsageFileScanned:
        return specificAction(kActionFileScanned, text);
    case kUsageChooseSourceFolder:
        return specificAction(kActionChooseSourceFolder, {});
    case kUsageRevealSourceFolder:
        return specificAction(kActionRevealSourceFolder, {});
    case kUsageChooseDestinationFolder:
        return specificAction(kActionChooseDestinationFolder, {});
    case kUsageRevealDestinationFolder:
        return specificAction(kActionRevealDestinationFolder, {});
    case kUsageChooseTempFolder:
        return specificAction(kActionChooseTempFolder, {});
    case kUsageChosenDroppedFileRejected:
        return specificAction(kActionChosenDroppedFileRejected, text);
    case kUsageScannedFileRejected:
        return specificAction(kActionScannedFileRejected, text);
    default:
        return std::nullopt;
    }
}
