// The link from one editor control to the AAX host's view container.
#pragma once

#include "IViewContainer.h"
#include "MouseEvents.h"

#include <cstdint>

namespace mivokit {
struct CPoint;
}

// The first base of the host-aware controls (AAX_CSlider, AAX_COptionMenu). Inside an AAX host
// every mouse event on a parameter's control is offered to the host first, with the keyboard
// modifiers in the host's terms; the host may also ask for the control to be highlighted. Until
// the editor opens its frame (and hands the control its parameter identifier and the view
// container), or for a control without identifier, every event goes straight to the kit.
//
// The Host* operations answer kit mouse results: kMouseEventHandled when the host took the event
// (its call answered kSuccess), kMouseEventNotHandled when it did not, or when there is no
// container or identifier. Host GUI thread only.
class CSRV_AAX_Control
{
public:
    CSRV_AAX_Control() = default;
    CSRV_AAX_Control(const CSRV_AAX_Control&) = default;
    CSRV_AAX_Control& operator=(const CSRV_AAX_Control&) = default;
    virtual ~CSRV_AAX_Control() = default;

    // Stores both; the product's controls do not draw the highlight.
    virtual void SetHighlight(bool highlighted, std::int32_t colour);
    // The host's HandleParameterMouseDown / Up with the host modifier bits.
    virtual mivokit::MouseEventResult HostMouseDown(const mivokit::CPoint& where, std::uint32_t modifiers);
    virtual mivokit::MouseEventResult HostMouseUp(const mivokit::CPoint& where, std::uint32_t modifiers);
    // HandleParameterMouseDrag, offered only while `buttons` hold the left button (otherwise
    // kMouseEventNotHandled without asking the host).
    virtual mivokit::MouseEventResult HostMouseDrag(const mivokit::CPoint& where, std::uint32_t modifiers,
                                                    const mivokit::CButtonState& buttons);

    // Set by the editor when it opens its frame. The identifier points into the editor's
    // identifier converter, which outlives the control's link; null or empty: no identifier.
    void SetViewContainer(mivoaax::IViewContainer* container) noexcept { viewContainer = container; }
    void SetParameterID(const char* id) noexcept { parameterID = (id != nullptr && *id != '\0') ? id : nullptr; }

    mivoaax::IViewContainer* GetViewContainer() const noexcept { return viewContainer; }
    const char* GetParameterID() const noexcept { return parameterID; }
    bool IsHighlighted() const noexcept { return highlighted; }
    std::int32_t GetHighlightColour() const noexcept { return highlightColour; }

protected:
    // The host modifiers of a kit event: the host bits of `buttons`, plus what the container's
    // GetModifiers reports when a container is set.
    std::uint32_t HostModifiersFor(const mivokit::CButtonState& buttons);
    // `buttons` plus the kit bit of each host bit in `modifiers`, so that modifiers only the host
    // reports reach the kit too. withRightButton false leaves kRButton out (the option menu adds it
    // only where it falls back to the kit).
    static mivokit::CButtonState KitButtonsFor(const mivokit::CButtonState& buttons, std::uint32_t modifiers,
                                               bool withRightButton = true);

private:
    // A host call's answer as a kit mouse result.
    static mivokit::MouseEventResult resultOf(mivoaax::Result hostAnswer) noexcept;

    mivoaax::IViewContainer* viewContainer = nullptr; // not owned; null until the frame opens
    const char* parameterID = nullptr;                // not owned; null: no identifier
    bool highlighted = false;
    std::int32_t highlightColour = 1;
};
