// The base of the views that hold a value and report changes to a listener.
#pragma once

#include "CView.h"
#include "IControlListener.h"

#include <cstdint>

namespace mivokit {

class CBitmap;

// A control has a tag (for the editors here, the parameter or command it stands for), a value
// between a minimum and a maximum (0 and 1 at construction), a default value, and a listener (not
// owned) that hears of value changes and edit gestures.
//
// The value is stored as given (setValue does not clamp, so a view can show a value outside the
// range); bounceValue() clamps it. The normalised value maps [minimum, maximum] onto [0, 1].
// GUI thread only.
class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, std::int32_t tag = -1,
             CBitmap* background = nullptr);
    // Copies tag, value, range, default and listener; a copy is not in an edit.
    CControl(const CControl& other);
    CView* newCopy() const override;

    std::int32_t getTag() const noexcept { return tag_; }
    // Tells the listener before and after the change.
    virtual void setTag(std::int32_t tag);

    IControlListener* getListener() const noexcept { return listener_; }
    void setListener(IControlListener* listener) noexcept { listener_ = listener; }

    float getValue() const noexcept { return value_; }
    virtual void setValue(float value) { value_ = value; }
    float getMin() const noexcept { return min_; }
    float getMax() const noexcept { return max_; }
    void setMin(float min) noexcept { min_ = min; }
    void setMax(float max) noexcept { max_ = max; }
    float getRange() const noexcept { return max_ - min_; }
    float getDefaultValue() const noexcept { return defaultValue_; }
    void setDefaultValue(float value) noexcept { defaultValue_ = value; }

    // (value - minimum) / (maximum - minimum): 0 to 1 for a value in range; 0 for an empty range.
    float getValueNormalized() const noexcept;
    // Sets value = minimum + normalised x range, the normalised value clamped to [0, 1]. A value
    // handed in from outside may be anything: NaN is ignored, so that no control ever holds a NaN
    // that a subclass would turn into an index.
    virtual void setValueNormalized(float normalized);

    // Clamps the value into [minimum, maximum] (a NaN becomes the minimum); true when it changed.
    bool bounceValue();

    // Tells the listener that the user changed the value.
    virtual void valueChanged();

    // A gesture that changes the value begins and ends. Nested calls count: the listener hears
    // only the outermost begin and end.
    void beginEdit();
    void endEdit();
    bool isEditing() const noexcept { return editDepth_ > 0; }

protected:
    // Offers a press with a modifier key or the right button to the listener first
    // (controlModifierClicked); true when the listener took it, and the control then does nothing
    // more with the press.
    bool listenerTookModifierClick(const CButtonState& buttons);

private:
    IControlListener* listener_;
    std::int32_t tag_;
    float value_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 1.0f;
    float defaultValue_ = 0.5f;
    int editDepth_ = 0;
};

} // namespace mivokit
