// AppEditor's usage events: turns an event code and its text into a hit and hands it to
// MivoHost's statistics client, queued for the client's timer thread, or at once for the
// closedown.
//
// Threads: reportUsageEvent may be called from any thread (the GUI, processing and watch-folder
// threads do); the client's enqueue is its lock. The sources are called on the reporting thread:
// they must be safe there. Code 1 blocks its caller for the one request (see SendBatch.h).
#pragma once

#include "GAPlugInStuff4BK.h"
#include "HostJobSettings.h"
#include "HostUsageEvents.h"

#include <cstdint>
#include <functional>
#include <string>

class HostUsageReporter
{
public:
    // What the composed events read from the host.
    struct Sources
    {
        // The options the start-up summary and the processed label describe.
        std::function<HostJobSettings()> jobSettings;
        // The group of a processed file (AudioFileGroup::describeGroup, while its outputs are open).
        std::function<std::string()> groupDescription;
        // The plug-in's settings text for host command 7 or 8 (fetchPlugInSettingsText).
        std::function<std::string(std::int32_t command)> plugInSettingsText;
        // Posts one hit at once; empty: the client's sendNow (tests put a recorder here).
        std::function<void(const UsageEventRecord&)> sendAtOnce;
    };

    // client: MivoHost's statistics client, owned by the caller and outliving the reporter; may
    // be null (no statistics: every event is refused).
    HostUsageReporter(GAPlugInStuff4BK* client, Sources sources);

    // Builds the hit of code (HostUsageEvent) with text and queues it; code 1 (closedown) is sent
    // at once instead. A disabled client takes nothing; a full queue (GAPlugInStuff4BK::
    // kMaxQueuedHits) drops the hit. False only without a client; true otherwise, also for a
    // code above 13, which builds nothing.
    //   0 start-up: action hostSettingsSummary(jobSettings()).
    //   1 closedown: action "OnTime: <s> s | " + the settings text of command 8 (after a refusal
    //     the action ends in " | ").
    //   5 processed file: action the settings text of command 7, label processedFileLabel.
    //   the others: makeHostUsageHit(code, text).
    bool reportUsageEvent(std::int32_t code, const std::string& text);

private:
    GAPlugInStuff4BK* client_;
    Sources sources_;
};
