// Files dragged onto a top-level window from other programs: the target side of XDND.
#pragma once

#include "DataPackage.h"
#include "IDropTarget.h"
#include "IPlatformFrame.h"
#include "XcbConnection.h"

#include <xcb/xcb.h>

#include <memory>
#include <optional>

namespace mivokit {

// The drop target of one top-level window, XDND protocol version 5. The window carries XdndAware;
// a drag source addresses the top-level window whatever lies under the pointer, so files dropped
// over a child window (a plug-in editor inside the program's window) reach this target too.
//
// What is dragged is read as "text/uri-list" (parseUriList): its local files become the file-path
// items of a data package, fetched from the source at the first position message, before the frame
// is asked; a list that does not parse, or a drag that offers no such list, reaches the frame
// without a package. Whether the frame takes the drag (it answered copy or move, not none) goes
// back in XdndStatus; a drop reaches the frame only when its last answer was not none. XdndFinished
// goes to the source before the frame gets the drop, so that a message box the drop brings does
// not keep the source waiting; it reports the drop taken when the list holds at least one file.
// Both messages name a copy even when the frame answered move: the program only reads the files it
// was given, and a source told they were moved might delete them.
//
// Points reach the frame in the window's own pixels, with the pointer's buttons and modifiers.
// Lists larger than one X request (sent in INCR pieces) are not read and reach the frame without a
// package.
// GUI thread only.
class XdndTarget {
public:
    static constexpr std::uint32_t kVersion = 5;

    XdndTarget(XcbConnection& connection, xcb_window_t window, IPlatformFrameCallback& frame);
    ~XdndTarget();
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

    // Sets XdndAware on the window.
    void advertise();

    // Handles an XDND client message or the answer to the target's selection request; false for
    // other events. While `refuse` holds (a modal box is open), every drag is refused without
    // asking the frame. The frame may close inside the call, deleting this target.
    bool handle(const xcb_generic_event_t& event, bool refuse);

private:
    enum class Fetch { NotAsked, Asked, Done };

    void onEnter(const xcb_client_message_event_t& message);
    void onPosition(const xcb_client_message_event_t& message, bool refuse);
    void onLeave(const xcb_client_message_event_t& message);
    void onDrop(const xcb_client_message_event_t& message, bool refuse);
    void onSelectionNotify(const xcb_selection_notify_event_t& event, bool refuse);
    // Asks the frame about the last position and answers the source; false when the frame closed.
    bool answerPosition(bool refuse);
    // Hands the drop to the frame and tells the source; false when the frame closed.
    bool finishDrop(bool refuse);
    void sendStatus(bool accepted);
    void sendFinished(bool accepted);
    void sendToSource(xcb_atom_t type, const std::uint32_t (&data)[5]);
    bool offersUriList(const xcb_client_message_event_t& enter);
    void reset();
    DragEventData eventData(bool withPointer);

    XcbConnection& connection_;
    xcb_window_t window_;
    IPlatformFrameCallback& frame_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // The drag in progress.
    xcb_window_t source_ = XCB_WINDOW_NONE;
    bool uriList_ = false;
    Fetch fetch_ = Fetch::NotAsked;
    std::unique_ptr<DataPackage> package_; // null: nothing readable
    bool havePosition_ = false;
    bool positionPending_ = false; // a position waits for the fetch
    bool dropPending_ = false;     // the drop waits for the fetch
    std::int16_t rootX_ = 0;
    std::int16_t rootY_ = 0;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    bool entered_ = false; // the frame was told of the drag
    DragOperation lastAnswer_ = DragOperation::None;
};

} // namespace mivokit
