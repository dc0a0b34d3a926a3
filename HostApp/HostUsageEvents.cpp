/*
 * Builds usage-statistics hits for the host. makeHostUsageHit maps a usage code either to a
 * screen-view hit for the settings tab or to a specific-action event hit. Two helpers compose the
 * text labels for the settings summary and for a processed file, joining their parts with
 * statistics::kTextSeparator. Every hit built here carries kHitStandAloneFields.
 */
#include "HostUsageEvents.h"

#include "StatisticsConstants.h"

namespace {

UsageEventRecord specificAction(const char* action, const std::string& label)
{
    return makeComposedUsageHit(statistics::kCategorySpecificActions, action, label);
}

const char* yesNo(bool on)
{
    return on ? "Yes" : "No";
}

} // namespace

UsageEventRecord makeComposedUsageHit(const std::string& category, const std::string& action,
                                      const std::string& label)
{
    UsageEventRecord hit;
    hit.eventCategory = category;
    hit.eventAction = action;
    hit.eventLabel = label;
    hit.flags = kHitStandAloneFields;
    return hit;
}

std::string hostSettingsSummary(const HostJobSettings& settings)
{
    const std::string separator = statistics::kTextSeparator;
    // The fields always come in this order. A job with only watch mode on gives "WFM: Yes", then
    // "Add Descriptors: No" and the rest, each pair after a separator.
    return std::string("WFM: ") + yesNo(settings.watchMode) + separator + "Add Descriptors: " +
           yesNo(settings.addDescriptors) + separator + "Add Warning: " + yesNo(settings.addWarning) + separator +
           "Update BWF: " + yesNo(settings.updateBwf) + separator + "Always On Top: " +
           yesNo(settings.alwaysOnTop) + separator + "Delete Source When Processed: " +
           yesNo(settings.delAfterProcess);
}

std::string processedFileLabel(const std::string& groupDescription, bool watchMode)
{
    // Example: group description G with watch mode on gives G, the separator, then "WFM: On".
    return groupDescription + statistics::kTextSeparator + "WFM: " + (watchMode ? "On" : "Off");
}

std::optional<UsageEventRecord> makeHostUsageHit(std::int32_t code, const std::string& text)
{
    using namespace statistics;
    switch (code) {
    case kUsageSettingsTab: {
        // This hit carries only a screen name and flags, with no category, action or label.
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
        // The folder actions ignore text and send an empty label.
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
        // An unknown code gives no hit, so the caller has nothing to send.
        return std::nullopt;
    }
}
