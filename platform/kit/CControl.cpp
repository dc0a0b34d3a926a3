/*
 * Keeps a control's value, range, tag and edit nesting, and reports changes to an optional
 * listener. Every listener call is skipped when no listener is set.
 */
#include "CControl.h"

#include <algorithm>
#include <cmath>

namespace mivokit {

CControl::CControl(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag)
{
    if (background != nullptr) {
        setBackground(background);
    }
}

// editDepth_ is not taken from `other`.
CControl::CControl(const CControl& other)
    : CView(other),
      listener_(other.listener_),
      tag_(other.tag_),
      value_(other.value_),
      min_(other.min_),
      max_(other.max_),
      defaultValue_(other.defaultValue_)
{
}

CView* CControl::newCopy() const
{
    return new CControl(*this);
}

void CControl::setTag(std::int32_t tag)
{
    if (listener_ != nullptr) {
        listener_->controlTagWillChange(this);
    }
    tag_ = tag;
    if (listener_ != nullptr) {
        listener_->controlTagDidChange(this);
    }
}

float CControl::getValueNormalized() const noexcept
{
    const float range = getRange();
    // A zero range gives 0 instead of dividing by zero.
    return range == 0.0f ? 0.0f : (value_ - min_) / range;
}

void CControl::setValueNormalized(float normalized)
{
    if (std::isnan(normalized)) {
        return;
    }
    // NaN is ignored. Other input is clamped to 0..1 first, so 1.5 sets the same value as 1.0.
    setValue(min_ + std::clamp(normalized, 0.0f, 1.0f) * getRange());
}

bool CControl::bounceValue()
{
    // Clamping uses the smaller and larger bound, so it also works when min_ is above max_. NaN
    // snaps to min_.
    const float bounced = std::isnan(value_) ? min_ : std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
    if (bounced == value_) {
        return false;
    }
    value_ = bounced;
    return true;
}

void CControl::valueChanged()
{
    if (listener_ != nullptr) {
        listener_->valueChanged(this);
    }
}

void CControl::beginEdit()
{
    // Only the outermost beginEdit and its matching endEdit reach the listener. An endEdit at
    // depth 0 is ignored.
    if (editDepth_++ == 0 && listener_ != nullptr) {
        listener_->controlBeginEdit(this);
    }
}

void CControl::endEdit()
{
    if (editDepth_ == 0) {
        return;
    }
    if (--editDepth_ == 0 && listener_ != nullptr) {
        listener_->controlEndEdit(this);
    }
}

bool CControl::listenerTookModifierClick(const CButtonState& buttons)
{
    if (listener_ == nullptr || !buttons.has(kModifierKeys | kRButton)) {
        return false;
    }
    // Only a nonzero answer from the listener counts as taking the click.
    return listener_->controlModifierClicked(this, buttons) != 0;
}

} // namespace mivokit
