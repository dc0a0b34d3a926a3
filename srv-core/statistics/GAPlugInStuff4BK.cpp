/*
 * Collects usage hits for one plug-in instance or host in a bounded queue and posts them as
 * batches from a timer thread, while closing hits go out at once on the caller's thread. The
 * constructor captures the host version, settings and start tick, then creates the timer last;
 * queued hits leave only after startTimer. Each payload comes from buildPayload, which copies the
 * format, bitness and channel texts under payloadTextsLock_ and hands them, with the fields fixed
 * at construction, to buildHitPayload. A failed batch sets disabled_, after which enqueue, sendNow
 * and onTimer send nothing.
 */
#include "GAPlugInStuff4BK.h"

#include "HitPayload.h"
#include "HostVersion.h"
#include "SendBatch.h"
#include "StatisticsConstants.h"
#include "TickCount.h"
#include "WindowsVersion.h"

#include <charconv>
#include <iterator>
#include <utility>

namespace
{
constexpr char kBitness[] = "64b";

// Any value other than the two plug-in builds, MivoHost included, falls through to "n/a".
const char* plugInFormatOf(StatisticsBuild build)
{
    switch (build)
    {
    case StatisticsBuild::Vst2PlugIn:
        return "VST2";
    case StatisticsBuild::AaxPlugIn:
        return "AAX";
    case StatisticsBuild::MivoHost:
        break;
    }
    return "n/a";
}

// Only 1, 2 and 6 have names; 4 channels, 0 or a negative count all give "Other".
const char* channelConfigurationOf(std::int32_t channelCount)
{
    switch (channelCount)
    {
    case 1:
        return "Mono";
    case 2:
        return "Stereo";
    case 6:
        return "5.1";
    default:
        return "Other";
    }
}

// "%2.2f" in the C locale: the host may have switched the process locale to a decimal comma. Two
// decimals always make the text wider than 2, so the width never pads.
void appendTwoDecimals(std::string& text, float value)
{
    // Fixed notation of the largest double has 309 digits before the point.
    char digits[320];
    // With precision 2 in fixed form, 0.5f gives "0.50" and -3.0f gives "-3.00"; the error code
    // goes unchecked because any float fits the buffer.
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, 2);
    text.append(digits, end.ptr);
}

// Hits built here carry kHitAllFields, so their payload gets the app fields, every custom
// dimension and the user-agent fragment wherever these are set.
UsageEventRecord allFieldsEvent(const char* category, std::string action)
{
    UsageEventRecord hit;
    hit.flags = kHitAllFields;
    hit.eventCategory = category;
    hit.eventAction = std::move(action);
    return hit;
}
} // namespace

GAPlugInStuff4BK::GAPlugInStuff4BK(StatisticsBuild build, const std::string& trackingId, const std::string& clientId,
                                   const std::string& appName, const std::string& appVersion,
                                   const std::string& hostName, const std::string& extra)
    : build_(build),
      appName_(appName),
      appVersion_(appVersion),
      hostName_(hostName),
      hostVersion_(getHostVersion()),
      defaultTrackingId_(trackingId),
      defaultClientId_(clientId),
      extra_(extra),
      senderSettings_(readStatisticsSettings())
{
    // Reserving the full limit means push_back in enqueue never reallocates, and the clear in
    // onTimer keeps that capacity.
    queue_.reserve(kMaxQueuedHits);
    userAgentFragment_ = buildUserAgentFragment();
    GAPlugInStuff4BK::setFormatFields();
    // Taken before the timer exists, so buildOnTimeText measures from construction.
    startTickMs_ = win32::tickCountMs();
    // Created last, once every field a tick reads is set; ticks begin only with startTimer.
    timer_ = std::make_unique<TheExtraTimer>(kTickIntervalMs, this);
}

// Delegates with the tracking id returned by trackingId() at construction.
GAPlugInStuff4BK::GAPlugInStuff4BK(StatisticsBuild build, const std::string& clientId, const std::string& appName,
                                   const std::string& appVersion, const std::string& hostName,
                                   const std::string& extra)
    : GAPlugInStuff4BK(build, trackingId(), clientId, appName, appVersion, hostName, extra)
{
}

GAPlugInStuff4BK::~GAPlugInStuff4BK()
{
    closing_ = true; // before the stop, so a batch in flight gives up instead of holding the join
    // Stopped and destroyed explicitly because timer_ is declared before the strings and settings,
    // so default member destruction would tear those down first while a tick could still read
    // them.
    timer_->stop();
    timer_.reset();
}

bool GAPlugInStuff4BK::startTimer()
{
    return timer_->start();
}

void GAPlugInStuff4BK::enqueue(const UsageEventRecord& hit)
{
    // Checked before the lock, so a disabled client never contends with the timer thread.
    if (disabled_)
        return;
    const boost::lock_guard<boost::mutex> lock(queueLock_);
    // A full queue drops the hit silently; the limit applies per tick, since onTimer empties the
    // queue.
    if (queue_.size() < kMaxQueuedHits)
        queue_.push_back(hit);
}

void GAPlugInStuff4BK::sendNow(const UsageEventRecord& hit)
{
    if (disabled_)
        return;
    // An empty payload means the hit has neither a screen name nor an event category.
    const std::string payload = buildPayload(hit);
    if (payload.empty())
        return;
    // The result is discarded, so a failed immediate post leaves disabled_ unchanged.
    sendBatch({payload}, false, senderSettings_, &closing_);
}

void GAPlugInStuff4BK::sendClosedown(const std::vector<SessionParamRecord>& params)
{
    // The action reads, for example, "OnTime: 12 s | Preset Name: Warm* | ParamValues: 0.50; 1.00;
    // | ParamChangesNumber: 3; 0; " for two parameters.
    sendNow(allFieldsEvent(statistics::kCategoryClosedown,
                           buildOnTimeText() + statistics::kTextSeparator + buildSettingsSummary(params, true, true)));
}

std::string GAPlugInStuff4BK::buildSettingsSummary(const std::vector<SessionParamRecord>& params, bool withPreset,
                                                   bool withChanges) const
{
    std::string summary;
    // With no params the summary is just "ParamValues: " (plus " | ParamChangesNumber: " when
    // withChanges is set); an empty preset name adds nothing, even when modified.
    if (withPreset && !presetName_.empty())
    {
        summary += "Preset Name: " + presetName_;
        if (presetModified_)
            summary += '*';
        summary += statistics::kTextSeparator;
    }
    summary += "ParamValues: ";
    for (const SessionParamRecord& param : params)
    {
        appendTwoDecimals(summary, param.value);
        summary += "; ";
    }
    if (withChanges)
    {
        summary += statistics::kTextSeparator;
        summary += "ParamChangesNumber: ";
        for (const SessionParamRecord& param : params)
            summary += std::to_string(param.changeCount) + "; ";
    }
    return summary;
}

std::string GAPlugInStuff4BK::buildOnTimeText() const
{
    // Started at 4294967000 and read at 1000, the difference is 1296 ms, giving "OnTime: 1 s";
    // integer division drops the fraction.
    const std::uint32_t elapsedMs = win32::tickCountMs() - startTickMs_; // unsigned: right across the wrap
    return "OnTime: " + std::to_string(elapsedMs / 1000) + " s";
}

void GAPlugInStuff4BK::setPresetInfo(const std::string& presetName, bool modified)
{
    presetName_ = presetName;
    presetModified_ = modified;
}

void GAPlugInStuff4BK::setExtraDimension(const std::string& surroundConfiguration)
{
    surroundConfiguration_ = surroundConfiguration;
}

void GAPlugInStuff4BK::setLanguage(const std::string& language)
{
    language_ = language;
}

void GAPlugInStuff4BK::buildPlugInInfoText(const PlugInInfoRecord& info)
{
    const char* separator = statistics::kTextSeparator;
    std::string text = "Plug-in Type: " + appName_ + separator;
    {
        // The lock covers reading format and bitness and writing the channel configuration, all of
        // which the timer thread copies in buildPayload.
        const boost::lock_guard<boost::mutex> lock(payloadTextsLock_);
        text += "Plug-in Format: " + plugInFormat_ + " " + bitness_ + separator;
        // Set before the hit is queued, so the start-up hit already reports this configuration
        // when the next tick builds its payload.
        channelConfiguration_ = channelConfigurationOf(info.channelCount);
    }
    text += "DAW: " + hostName_;
    if (!hostVersion_.empty())
        text += ", " + hostVersion_;
    text += separator;
    if (!language_.empty())
        text += "Language: " + language_ + separator;
    text += "Channels Number: " + std::to_string(info.channelCount) + separator;
    // The surround line appears only for six channels; with 2 channels a configured surround text
    // is left out.
    if (info.channelCount == 6 && !surroundConfiguration_.empty())
        text += "Surround Config: " + surroundConfiguration_ + separator;
    text += "Sample Rate: " + std::to_string(info.sampleRateHz) + " | Buffer Size: " +
            std::to_string(info.bufferSizeFrames) + " | Instance Number: " + std::to_string(info.instanceNumber);
    // Queued rather than sent, so it leaves with the next tick, or is dropped when the client is
    // disabled or the queue is full.
    enqueue(allFieldsEvent(statistics::kCategoryStartup, std::move(text)));
}

void GAPlugInStuff4BK::onTimer()
{
    std::vector<UsageEventRecord> hits;
    {
        const boost::lock_guard<boost::mutex> lock(queueLock_);
        // Moving the hits out under the lock keeps enqueue from waiting while payloads are built
        // and posted.
        hits.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
        queue_.clear(); // keeps its capacity
    }
    // The queue is drained even when disabled, so hits queued before the failure are discarded
    // rather than kept.
    if (hits.empty() || disabled_)
        return;

    std::vector<std::string> payloads;
    payloads.reserve(hits.size());
    for (const UsageEventRecord& hit : hits)
    {
        std::string payload = buildPayload(hit);
        if (!payload.empty())
            payloads.push_back(std::move(payload));
    }
    // Hits without a payload are not worth a batch, and an empty batch must not disable the client.
    if (payloads.empty())
        return;
    // The hits of a failed batch are lost, and disabled_ is never cleared again.
    if (!sendBatch(payloads, false, senderSettings_, &closing_))
        disabled_ = true;
}

void GAPlugInStuff4BK::setFormatFields()
{
    // Locked because this public call may come while the timer thread copies these texts.
    const boost::lock_guard<boost::mutex> lock(payloadTextsLock_);
    plugInFormat_ = plugInFormatOf(build_);
    bitness_ = kBitness;
}

std::string GAPlugInStuff4BK::buildPayload(const UsageEventRecord& hit) const
{
    std::string plugInFormat;
    std::string bitness;
    std::string channelConfiguration;
    {
        // Local copies are needed because ClientPayloadTexts holds only string_views, which must
        // not point into members another thread may rewrite during buildHitPayload; the remaining
        // fields are set only in the constructor.
        const boost::lock_guard<boost::mutex> lock(payloadTextsLock_);
        plugInFormat = plugInFormat_;
        bitness = bitness_;
        channelConfiguration = channelConfiguration_;
    }
    const ClientPayloadTexts client{.trackingId = defaultTrackingId_,
                                    .clientId = defaultClientId_,
                                    .userId = defaultUserId_,
                                    .appName = appName_,
                                    .appVersion = appVersion_,
                                    .hostName = hostName_,
                                    .hostVersion = hostVersion_,
                                    .plugInFormat = plugInFormat,
                                    .bitness = bitness,
                                    .channelConfiguration = channelConfiguration,
                                    .userAgentFragment = userAgentFragment_};
    // This client's address is passed as one seed of the cache buster.
    return buildHitPayload(hit, client, this);
}
