/*
 * Turns usage event codes into hits for the statistics client. Start-up, closedown and
 * processed-file events are composed from the Sources callbacks, and every other code goes through
 * makeHostUsageHit. The closedown hit is posted at once through sendAtOnce or the client's
 * sendNow; every other hit is queued with enqueue.
 */
#include "HostUsageReporter.h"

#include "AppCore.h"
#include "PlugInSettingsText.h"
#include "StatisticsConstants.h"

#include <optional>
#include <utility>

HostUsageReporter::HostUsageReporter(GAPlugInStuff4BK* client, Sources sources)
    : client_(client), sources_(std::move(sources))
{
}

void HostUsageReporter::readFrom(AppCore& core)
{
    // The lambdas capture core by reference, so core must outlive every later report that calls
    // these sources.
    sources_.jobSettings = [&core] { return core.jobSettings(); };
    sources_.groupDescription = [&core] { return core.fileGroup().describeGroup(); };
    sources_.plugInSettingsText = [&core](HostCommand command) {
        return fetchPlugInSettingsText(core.effect(), command);
    };
}

bool HostUsageReporter::reportUsageEvent(std::int32_t code, const std::string& text)
{
    if (client_ == nullptr)
        return false;

    std::optional<UsageEventRecord> hit;
    switch (code)
    {
    case kUsageStartup:
        // Start-up carries no label; its action is the settings summary.
        hit = makeComposedUsageHit(statistics::kCategoryStartup, hostSettingsSummary(sources_.jobSettings()), {});
        break;
    case kUsageClosedown: {
        const UsageEventRecord closedown = makeComposedUsageHit(
            statistics::kCategoryClosedown,
            client_->buildOnTimeText() + statistics::kTextSeparator +
                sources_.plugInSettingsText(HostCommand::GetSettingsTextWithChanges),
            {});
        // The closedown text is built before this check, but a disabled client sends nothing and
        // the call still answers true.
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
                                   sources_.plugInSettingsText(HostCommand::GetSettingsText),
                                   processedFileLabel(sources_.groupDescription(), sources_.jobSettings().watchMode));
        break;
    default:
        // An unknown code gives an empty optional: nothing is queued, yet the call answers true.
        hit = makeHostUsageHit(code, text);
        break;
    }
    if (hit)
        client_->enqueue(*hit);
    return true;
}
