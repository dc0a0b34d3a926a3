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
#include "IUsageEventSink.h"
#include "MivoHostProtocol.h"

#include <cstdint>
#include <functional>
#include <string>

class AppCore;

class HostUsageReporter : public IUsageEventSink
{
public:
    // What the composed events read from the host.
    struct Sources
    {
        // The options the start-up summary and the processed label describe.
        std::function<HostJobSettings()> jobSettings;
        // The group of a processed file (AudioFileGroup::describeGroup, while its outputs are open).
        std::function<std::string()> groupDescription;
        // The plug-in's settings text for a settings-text command (fetchPlugInSettingsText).
        std::function<std::string(HostCommand command)> plugInSettingsText;
        // Posts one hit at once; empty: the client's sendNow (tests put a recorder here).
        std::function<void(const UsageEventRecord&)> sendAtOnce;
    };

    // client: MivoHost's statistics client, owned by the caller and outliving the reporter; may
    // be null (no statistics: every event is refused).
    HostUsageReporter(GAPlugInStuff4BK* client, Sources sources);

    // Takes the job settings, the group's description and the plug-in's settings texts from core
    // (which reports its events here). Call before core.start(): the sources are not locked.
    void readFrom(AppCore& core);

    // Builds the hit of code (HostUsageEvent) with text and queues it; code 1 (closedown) is sent
    // at once instead. A disabled client takes nothing; a full queue (GAPlugInStuff4BK::
    // kMaxQueuedHits) drops the hit. False only without a client; true otherwise, also for a
    // code above 13, which builds nothing.
    //   0 start-up: action hostSettingsSummary(jobSettings()).
    //   1 closedown: action "OnTime: <s> s | " + the settings text with change counts (after a
    //     refusal the action ends in " | ").
    //   5 processed file: action the settings text, label processedFileLabel.
    //   the others: makeHostUsageHit(code, text).
    bool reportUsageEvent(std::int32_t code, const std::string& text) override;

private:
    GAPlugInStuff4BK* client_;
    Sources sources_;
};
