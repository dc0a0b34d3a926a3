#pragma once

#include "StatisticsSettings.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Delivers a batch of payloads to the collect endpoint: one HTTPS POST per payload to
// "https://<collect host>:<port>/collect", all over one connection, on the calling thread.
//
// Each body is the payload as built (its values already escaped, see HitPayload.h), followed, when
// appendUserAgent is set, by the user-agent fragment in its escaped wire form (nothing when the
// system version is unknown). Time-outs: 3000 ms for the connection (name look-up included) and for
// any stall of a request; each request ends after kRequestLimitMs at the latest, even while the
// system's resolver still looks up the collect host (see HttpPostRequest.h). So a batch of n payloads holds the thread
// for at most n * kRequestLimitMs, and one of a single payload (a closing hit) for at most
// kRequestLimitMs.
//
// True only when every payload was posted and answered with status 200. False without any network
// call when there is no payload or no collect endpoint is configured. A request that gets no answer
// ends the batch; redirects are not followed (a 3xx answer fails). Never throws except
// std::bad_alloc. Thread-safe: batches on different threads share nothing but libcurl's
// process-wide state.

inline constexpr std::int32_t kSendTimeoutMs = 3000;
inline constexpr std::int32_t kRequestLimitMs = 10000;

// With the settings of this process (statisticsSettings()).
bool sendBatch(const std::vector<std::string>& payloads, bool appendUserAgent);

// With the given endpoint and trust store. abandon: see HttpPostOptions::abandon; may be null.
bool sendBatch(const std::vector<std::string>& payloads, bool appendUserAgent, const StatisticsSettings& settings,
               const std::atomic<bool>* abandon = nullptr);
