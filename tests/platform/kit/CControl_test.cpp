/*
 * Checks a control's value range, its normalised value, clamping, listener notifications, nested
 * edits and copying. The parametrised test sets min and max and starts the value at the minimum.
 * It then sets a normalised value and reads back both the plain and the normalised value. A
 * recording listener turns each notification into a string with the control's tag read at that
 * moment. Its list of calls therefore shows the order of notifications and which tag each one
 * carried.
 */
#include "CControl.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using mivokit::CControl;
using mivokit::CRect;
using mivokit::IControlListener;

namespace {

// Used as input that the tests expect to be ignored, or to be bounced to the minimum.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Records what a control tells its listener, with the control's tag and value at that moment.
class RecordingListener : public IControlListener {
public:
    void valueChanged(CControl* control) override { record("value", control); }
    void controlBeginEdit(CControl* control) override { record("begin", control); }
    void controlEndEdit(CControl* control) override { record("end", control); }
    void controlTagWillChange(CControl* control) override { record("tag will change", control); }
    void controlTagDidChange(CControl* control) override { record("tag did change", control); }

    std::vector<std::string> calls;

private:
    // The tag is read when the notification arrives, so "tag will change" carries the old tag (3)
    // and "tag did change" carries the new one (24).
    void record(const std::string& what, CControl* control)
    {
        calls.push_back(what + " " + std::to_string(control->getTag()));
    }
};

// name becomes the test's name suffix through the lambda given at instantiation; the other fields
// are the range, the normalised input and the two expected readings.
struct NormalisedCase {
    std::string name;
    float min;
    float max;
    float normalisedIn;
    float expectedValue;
    float expectedNormalised;
};

class ControlValue : public testing::TestWithParam<NormalisedCase> {};

TEST_P(ControlValue, TheNormalisedValueMapsTheRangeOntoZeroToOne)
{
    const NormalisedCase& c = GetParam();
    CControl control(CRect(0, 0, 10, 10));
    control.setMin(c.min);
    control.setMax(c.max);
    // Starting at the minimum matters for the NaN case, where the expected value 0 is just the
    // untouched minimum.
    control.setValue(c.min);
    // Worked example, NegativeRange: min -32, max -12 and input 0.5 give -32 + 0.5 * 20 = -22, and
    // (-22 - -32) / 20 reads back as 0.5.
    control.setValueNormalized(c.normalisedIn);
    EXPECT_FLOAT_EQ(control.getValue(), c.expectedValue);
    EXPECT_FLOAT_EQ(control.getValueNormalized(), c.expectedNormalised);
}

// EmptyRange has min equal to max (3), where the expected normalised reading is 0 rather than the
// result of dividing by a zero span.
INSTANTIATE_TEST_SUITE_P(
    CControl, ControlValue,
    testing::Values(NormalisedCase{"DefaultRangeMiddle", 0, 1, 0.25f, 0.25f, 0.25f},
                    // An option menu with three entries holds the index as its value.
                    NormalisedCase{"MenuIndex", 0, 2, 0.5f, 1.0f, 0.5f},
                    NormalisedCase{"NegativeRange", -32, -12, 0.5f, -22.0f, 0.5f},
                    NormalisedCase{"ClampedAbove", 0, 2, 1.5f, 2.0f, 1.0f},
                    NormalisedCase{"ClampedBelow", 0, 2, -3.0f, 0.0f, 0.0f},
                    // A float handed in from outside that is not a number changes nothing.
                    NormalisedCase{"NaNIgnored", 0, 2, kNaN, 0.0f, 0.0f},
                    NormalisedCase{"EmptyRange", 3, 3, 0.7f, 3.0f, 0.0f}),
    [](const testing::TestParamInfo<NormalisedCase>& info) { return info.param.name; });

// setValue keeps an out-of-range 1.5 as given. bounceValue returns true when it clamps (1.5 to
// 1.0) and false when nothing changed. A NaN value bounces to the minimum 0.
TEST(CControl, StartsWithTheDefaultRangeAndStoresValuesAsGivenUntilBounced)
{
    CControl control(CRect(0, 0, 10, 10));
    EXPECT_EQ(control.getMin(), 0.0f);
    EXPECT_EQ(control.getMax(), 1.0f);
    EXPECT_EQ(control.getValue(), 0.0f);
    EXPECT_EQ(control.getTag(), -1);
    control.setValue(1.5f);
    EXPECT_EQ(control.getValue(), 1.5f);
    EXPECT_TRUE(control.bounceValue());
    EXPECT_EQ(control.getValue(), 1.0f);
    EXPECT_FALSE(control.bounceValue());
    control.setValue(kNaN);
    EXPECT_TRUE(control.bounceValue());
    EXPECT_EQ(control.getValue(), 0.0f);
}

// Only the outermost begin and end reach the listener. An unmatched endEdit adds no "end" entry,
// and setValue alone reports nothing; only the explicit valueChanged does.
TEST(CControl, TellsItsListenerOfValuesTagsAndTheOutermostEdit)
{
    RecordingListener listener;
    CControl control(CRect(0, 0, 10, 10), &listener, 3);
    control.beginEdit();
    control.beginEdit(); // a nested begin, as a drag inside a press
    EXPECT_TRUE(control.isEditing());
    control.setValue(0.5f);
    control.valueChanged();
    control.endEdit();
    EXPECT_TRUE(control.isEditing());
    control.endEdit();
    EXPECT_FALSE(control.isEditing());
    control.endEdit(); // an end without a begin is ignored
    control.setTag(24);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin 3", "value 3", "end 3", "tag will change 3",
                                                        "tag did change 24"}));
}

// The original is inside an edit when copied, to show that the copy's edit state starts fresh.
// endEdit then balances the original before both references are released with forget.
TEST(CControl, ACopyHasTheSameValueRangeTagAndListenerAndIsNotInAnEdit)
{
    RecordingListener listener;
    auto* control = new CControl(CRect(1, 2, 30, 40), &listener, 26);
    control->setMin(-1);
    control->setMax(3);
    control->setValue(2);
    control->setDefaultValue(0.25f);
    control->beginEdit();
    // newCopy returns a more general pointer; dynamic_cast yields null if the copy is not a
    // CControl, which the ASSERT catches.
    auto* copy = dynamic_cast<CControl*>(control->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getViewSize(), control->getViewSize());
    EXPECT_EQ(copy->getTag(), 26);
    EXPECT_EQ(copy->getValue(), 2.0f);
    EXPECT_EQ(copy->getMin(), -1.0f);
    EXPECT_EQ(copy->getMax(), 3.0f);
    EXPECT_EQ(copy->getDefaultValue(), 0.25f);
    EXPECT_EQ(copy->getListener(), &listener);
    EXPECT_FALSE(copy->isEditing());
    control->endEdit();
    copy->forget();
    control->forget();
}

} // namespace
