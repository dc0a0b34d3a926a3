// What a program's own loop waits on: X connections with their timers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace mivokit {

// One X connection as a program's loop sees it. The loop waits (waitForEvents), then pumps every
// source; pump() never blocks.
// GUI thread only.
class XcbEventSource {
public:
    // The connection's socket.
    virtual int getFd() const = 0;
    // True when events were read from the socket already and wait inside XCB: the socket then shows
    // nothing new, and a poll on it alone would sleep on them.
    virtual bool hasQueuedEvents() = 0;
    // Milliseconds until the earliest timer of the source is due (0 when one is due now), or
    // nothing without timers.
    virtual std::optional<std::uint32_t> getMsUntilNextTimer() const = 0;
    // Handles what is queued, fires due timers and draws, without blocking.
    virtual void pump() = 0;

protected:
    ~XcbEventSource() = default;
};

// Sleeps until one of the sources has input, one's timer is due, or `maxWaitMs` passed; returns at
// once when one has queued events. True when a source has input (queued events, or its socket has
// something to read), false when the wait ran out. Pumps nothing: the caller pumps every source
// afterwards.
bool waitForEvents(std::span<XcbEventSource* const> sources, std::uint32_t maxWaitMs);

} // namespace mivokit
