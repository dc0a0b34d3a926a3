// A view that takes things dragged onto it.
#pragma once

#include "CPoint.h"
#include "MouseEvents.h"

namespace mivokit {

class IDataPackage;

// The answer to a drag: what would happen on a drop here.
enum class DragOperation { None, Copy, Move };

struct DragEventData {
    const IDataPackage* data = nullptr; // may be null: a drag of something the platform could not read
    CPoint where;                       // in the coordinates of the target view's parent
    CButtonState buttons;               // mouse buttons and modifier keys held during the drag
};

// A view (in practice a container) that implements this interface is the drop target for the
// points it covers, unless a view above it under the point is one too. The frame calls enter when
// a drag reaches the target, move while it moves over it, and then either leave or, when the last
// answer was not None, drop. A target that answers None never gets the drop.
// GUI thread only.
class IDropTarget {
public:
    virtual ~IDropTarget() = default;

    virtual DragOperation onDragEnter(const DragEventData& data) = 0;
    virtual DragOperation onDragMove(const DragEventData& data) = 0;
    virtual void onDragLeave(const DragEventData& data) = 0;
    // True when the target took what was dropped.
    virtual bool onDrop(const DragEventData& data) = 0;
};

} // namespace mivokit
