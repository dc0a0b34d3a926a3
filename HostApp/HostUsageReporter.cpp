#include "HostUsageReporter.h"

#include "PlugInSettingsText.h"
#include "StatisticsConstants.h"

#include <optional>
#include <utility>

HostUsageReporter::HostUsageReporter(GAPlugInStuff4BK* client, Sources sources)
    : client_(client), sources_(std::move(sources))
{
}

bool HostUsageReporter::reportUsageEvent(std::int32_t code, const std::string& text)
{
    if (client_ == nullptr)
        return false;

    std::optional<UsageEventRecord> hit;
    switch (code)
    {
    case kUsageStartup:
        hit = makeComposedUsageHit(statistics::kCategoryStartup, hostSettingsSummary(sources_.jobSettings()), {});
        break;
    case kUsageClosedown: {
        const UsageEventRecord closedown = makeComposedUsageHit(
            statistics::kCategoryClosedown,
            client_->buildOnTimeText() + statistics::kTextSeparator +
                sources_.plugInSettingsText(kHostCommandGetSettingsTextWithChanges),
            {});
        if (client_->isDisabled())
            return true;
        if (sources_.sendAtOnce)
            sources_.sendAtOnce(closedown);
        else
            client_->sendNow(closedown);
        return true;
    }
    case kUsageFileProcessed:
        hit = makeComposedUsageHit(statistics::kActionFileProcessed,
                                   sources_.plugInSettingsText(kHostCommandGetSettingsText),
                                   processedFileLabel(sources_.groupDescription(), sources_.jobSettings().watchMode));
        break;
    default:
        hit = makeHostUsageHit(code, text);
        break;
    }
    if (hit)
        client_->enqueue(*hit);
    return true;
}
