#pragma once

#include "PlugInInfoRecord.h"
#include "SessionParamRecord.h"
#include "StatisticsSettings.h"
#include "TheExtraTimer.h"
#include "TimerInformedObject.h"
#include "UsageEventRecord.h"

#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Which deliverable a statistics client serves; it gives the plug-in format the hits report (cd3).
enum class StatisticsBuild
{
    Vst2PlugIn, // "VST2"
    AaxPlugIn,  // "AAX"
    MivoHost    // "n/a"
};

// The usage-statistics client of one plug-in instance or of MivoHost.
//
// Hits queue here (at most kMaxQueuedHits) and leave with the client's own timer thread: every
// kTickIntervalMs it takes the whole queue, builds the payloads and posts them as one batch (see
// SendBatch.h). The first failed batch switches the client off for the rest of its life: nothing is
// queued or sent any more. Nothing is ever reported; a full queue drops further hits silently.
//
// Where the hits go is read from the statistics settings (see StatisticsSettings.h) when the client
// is made; without a collect endpoint the first batch fails and the client goes quiet.
//
// Threads: enqueue may be called on any thread and never waits for the network. sendNow and
// sendClosedown post on the calling thread (at most kRequestLimitMs, see SendBatch.h).
// setPresetInfo, setExtraDimension, buildSettingsSummary and buildPlugInInfoText belong to one
// thread at a time (the owner's); the texts the payloads read from the timer thread are guarded.
// Destruction never waits for network time-outs: it wakes the sleeping timer thread, abandons a
// batch in flight (within HttpPostRequest::kCheckIntervalMs) and joins the thread. Queued hits are
// then dropped, not sent.
class GAPlugInStuff4BK : public TimerInformedObject
{
public:
    static constexpr std::size_t kMaxQueuedHits = 100;
    static constexpr std::int32_t kTickIntervalMs = 500;

    // Plug-in builds: the tracking id comes from the caller. The thread is not started here.
    GAPlugInStuff4BK(StatisticsBuild build, const std::string& trackingId, const std::string& clientId,
                     const std::string& appName, const std::string& appVersion, const std::string& hostName,
                     const std::string& extra);

    // The tracking id of this process (trackingId(), see StatisticsSettings.h).
    GAPlugInStuff4BK(StatisticsBuild build, const std::string& clientId, const std::string& appName,
                     const std::string& appVersion, const std::string& hostName, const std::string& extra);

    ~GAPlugInStuff4BK() override;

    GAPlugInStuff4BK(const GAPlugInStuff4BK&) = delete;
    GAPlugInStuff4BK& operator=(const GAPlugInStuff4BK&) = delete;

    // Starts the timer thread; its first tick comes at once. False when it already runs. Throws
    // boost::thread_resource_error when no thread can be made.
    bool startTimer();

    // Queues a copy of hit for the next tick, unless the client is disabled or kMaxQueuedHits wait.
    void enqueue(const UsageEventRecord& hit);

    // Posts hit at once on the calling thread, unless the client is disabled. A failure is ignored
    // and does not disable the client.
    void sendNow(const UsageEventRecord& hit);

    // Posts the closing hit at once (see sendNow): category "Closedown", action
    // "OnTime: <s> s | " + buildSettingsSummary(params, true, true), all fields (flags 63).
    void sendClosedown(const std::vector<SessionParamRecord>& params);

    // "Preset Name: <name>[*] | " (withPreset and a preset name set; "*" when modified), then
    // "ParamValues: " and "<value>; " per record ("%2.2f" in the C locale), then, withChanges,
    // " | ParamChangesNumber: " and "<count>; " per record. Changes nothing.
    std::string buildSettingsSummary(const std::vector<SessionParamRecord>& params, bool withPreset,
                                     bool withChanges) const;

    // "OnTime: <s> s": whole seconds since the client was made, by the wrapping tick counter (right
    // for times below 2^32 ms, about 49.7 days).
    std::string buildOnTimeText() const;

    // The preset the summary names, and whether it was changed since it was loaded.
    void setPresetInfo(const std::string& presetName, bool modified);

    // The surround configuration the start-up text names for six channels.
    void setExtraDimension(const std::string& surroundConfiguration);

    // The language the start-up text names when it is not empty. No deliverable sets one, so the
    // start-up text of the plug-ins carries no language.
    void setLanguage(const std::string& language);

    // Queues the start-up hit (category "Startup", flags 63) that describes the instance, and sets
    // the channel configuration every later hit with flag 0x20 reports (cd5): "Mono", "Stereo",
    // "5.1" for 1, 2, 6 channels, else "Other".
    void buildPlugInInfoText(const PlugInInfoRecord& info);

    // One tick: takes the queue and posts it as one batch; a failed batch disables the client.
    // A tick with nothing to send (an empty queue, or only hits without a payload) posts nothing.
    void onTimer() override;

    // Sets the plug-in format and bitness to the build's, as the constructor does.
    virtual void setFormatFields();

    // The payload of hit with this client's defaults (see HitPayload.h); empty when hit is neither
    // a screen view nor an event. Thread-safe.
    virtual std::string buildPayload(const UsageEventRecord& hit) const;

    // What MivoHost's main window reaches directly.
    bool isDisabled() const { return disabled_.load(); }
    boost::mutex& queueLock() { return queueLock_; }
    std::vector<UsageEventRecord>& queuedHits() { return queue_; } // under queueLock()
    std::uint32_t startTickMs() const { return startTickMs_; }
    TheExtraTimer& timer() { return *timer_; }
    const StatisticsSettings& senderSettings() const { return senderSettings_; }

private:
    std::atomic<bool> disabled_{false}; // set by the first failed batch, never cleared
    boost::mutex queueLock_;            // guards queue_ only
    std::vector<UsageEventRecord> queue_;
    std::unique_ptr<TheExtraTimer> timer_;
    const StatisticsBuild build_;
    std::string appName_;
    std::string appVersion_;
    std::string hostName_;         // cd1
    std::string hostVersion_;      // cd2: the running executable's version
    std::string defaultTrackingId_;
    std::string defaultClientId_;
    std::string defaultUserId_;    // stays empty: nothing sets it
    std::string userAgentFragment_;
    std::string extra_;            // kept, read by nothing
    std::string surroundConfiguration_;
    std::string language_;         // empty unless setLanguage (no deliverable calls it)
    std::uint32_t startTickMs_ = 0;
    std::string presetName_;
    bool presetModified_ = false;
    StatisticsSettings senderSettings_;
    std::atomic<bool> closing_{false}; // set by the destructor: abandon the batch in flight

    // The texts payloads read on the timer thread while the owner's thread may write them.
    mutable boost::mutex payloadTextsLock_;
    std::string plugInFormat_;         // cd3
    std::string bitness_;              // cd4
    std::string channelConfiguration_; // cd5: written by buildPlugInInfoText
};
