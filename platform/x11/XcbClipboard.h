// The CLIPBOARD selection of X as the program's clipboard for text.
#pragma once

#include "IClipboard.h"
#include "XcbConnection.h"
#include "XcbEventSource.h"

#include <chrono>
#include <functional>
#include <memory>

namespace mivokit {

// Text on the X clipboard, over a connection and a hidden window of its own.
//
// setText takes the CLIPBOARD selection; from then on the clipboard serves the text to other
// programs as UTF8_STRING, as STRING (Latin-1, with '?' for what Latin-1 lacks) and answers TARGETS
// with those, until another program takes the selection. Serving happens when it is pumped: it is
// an event source of the program's loop. Texts longer than one X request are refused to readers
// (no INCR transfers).
//
// getText returns the text directly while this clipboard owns the selection; otherwise it asks
// the owner for UTF8_STRING, then for STRING, and waits at most kReadTimeout for each answer. Text
// that is not valid UTF-8 comes back with U+FFFD in place of the bad bytes.
// GUI thread only.
class XcbClipboard final : public mivodesktop::IClipboard, public XcbEventSource {
public:
    static constexpr std::chrono::milliseconds kReadTimeout{1000};

    // Connects to `displayName` (null: $DISPLAY); null when no server answers.
    static std::unique_ptr<XcbClipboard> open(const char* displayName = nullptr);
    ~XcbClipboard();
    XcbClipboard(const XcbClipboard&) = delete;
    XcbClipboard& operator=(const XcbClipboard&) = delete;

    bool setText(std::string_view utf8Text) override;
    std::optional<std::string> getText() override;

    // True while this clipboard holds the selection.
    bool ownsSelection() const noexcept { return owned_; }

    int getFd() const override;
    bool hasQueuedEvents() override;
    std::optional<std::uint32_t> getMsUntilNextTimer() const override { return std::nullopt; }
    // Serves what other programs asked for, without blocking.
    void pump() override;

private:
    XcbClipboard(std::unique_ptr<XcbConnection> connection, xcb_window_t window);

    // Handles other programs' requests until an event `wanted` accepts comes (returned) or
    // `timeout` passes (null).
    XcbReplyPtr<xcb_generic_event_t> waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                                             std::chrono::milliseconds timeout);
    void dispatch(const xcb_generic_event_t& event);
    void serve(const xcb_selection_request_event_t& request);
    // A server timestamp for taking the selection (ICCCM asks for one, not CurrentTime).
    std::optional<xcb_timestamp_t> serverTime();
    std::optional<std::string> read(xcb_atom_t target);

    std::unique_ptr<XcbConnection> connection_;
    xcb_window_t window_;
    XcbReplyPtr<xcb_generic_event_t> lookahead_;
    std::string text_;
    bool owned_ = false;
};

} // namespace mivokit
