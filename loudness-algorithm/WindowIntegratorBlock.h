#pragma once

#include "AlgoBase.h"
#include "SampleHistory.h"

#include <cstdint>

// WindowIntegratorBlock: a sliding power mean of its input over the newest W
// executions, (mean of |x|^p)^(1/p): with p = 1 the mean of the magnitudes,
// with p = 2 the RMS. In the loudness graph it forms the mean square of the
// weighted signal over the momentary, short-term and engine windows.
//
// The window is kept as a history of step sums, one per S executions, so a
// window of any length costs the same per execution, and the window can be
// changed while running without losing the history, up to the maximum window
// M. The output changes every S executions and holds in between. After a
// start the window counts as full of zeros: for the first W executions the
// output is the sum so far divided by the full window.
//
// A value whose power is not finite (a NaN or infinite input, or one so large
// that its power overflows) counts as 0, like silence, so it cannot leave a
// NaN or an infinity in the running sum for the rest of the stream.
//
// Data parameters (numbers; a count is stored as the integer part of value +
// 0.5, and its limits apply to the value as given):
//   "F26B1A06"  exponent p > 0; 2 after construction; not while started.
//   "41195FAF"  window length W, executions, >= 1 and >= S; not set after
//               construction. Keeps the history (W <= M) or clears it (W > M).
//   "A000DE47"  time resolution S, executions per step, >= 1; 1 after
//               construction. Clears the window.
//   "01BE60D4"  maximum window length M, executions, >= 0; 0 after
//               construction. Resizes the history keeping the newest steps.
// Refusals (thrown texts; the block keeps its previous settings and state):
//   "E4C40828" construction with unequal input and output counts,
//   "F93CA991" "F26B1A06" while started,       "3D7C112E" p not above 0 (or NaN),
//   "79127607" W below 1,                        "6542E758" W below S, or an S
//                                                above twice W (no whole step in the window),
//   "ED2D7AE8" S below 1,                        "AE67B3A9" M below 0.
// A value that holds no number, or a count that is NaN or does not fit 32 bits,
// is refused with the code of that parameter's lower limit.
// Not ready until W is set ("The window-length has not been set.").
//
// Threads: callbacks on the configuring thread, Execute on the processing
// thread, never at the same time. Execute is real-time safe; the callbacks of
// W, S and M may reallocate the history.
class SRCA597C20 final : public AlgoBase
{
public:
    // Exactly one input and one output.
    explicit SRCA597C20(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override;
    // Empties the window; the configured lengths stay.
    void Start() override;

    // One execution: adds this frame's value and writes the window's mean.
    void Execute() noexcept;
    // The same as executions calls of Execute, to the bit, with the input of
    // execution k at input[k] instead of the connected output; afterwards the
    // block's output holds the mean after the last one (the means in between
    // are not formed: nothing reads them). executions >= 1.
    void ExecuteFrames(const double* input, std::int32_t executions) noexcept;

    // Resizes the history for the lengths in force and recomputes the window
    // sum over the newest steps (reset: empties the window instead). Does
    // nothing while W is not set. Throws std::bad_alloc when the history cannot
    // be allocated, leaving the block as it was.
    void Reconfigure(bool reset);

    // Settings and state, for inspection.
    std::int32_t GetWindowLength() const { return windowLength_; }
    std::int32_t GetTimeResolution() const { return timeResolution_; }
    std::int32_t GetMaxWindowLength() const { return maxWindowLength_; }
    std::int32_t GetHistoryLength() const { return historyLength_; }
    std::int32_t GetStepsInWindow() const { return stepsInWindow_; }

private:
    static constexpr std::int32_t kExponentOne = 0;
    static constexpr std::int32_t kExponentTwo = 1;

    // |x|^p, or 0 when that is not finite.
    double power(double x) const noexcept;
    // What each execution changes.
    struct RunningSums
    {
        std::int32_t stepCountdown = 1; // executions until the current step completes
        double windowSum = 0.0;         // sum of the step sums in the window, never below 0
        double stepAccumulator = 0.0;   // sum of the current, incomplete step
    };

    // Adds the power of one execution to the current step of sums and, when
    // the step completes, the step to the window and the history.
    void add(RunningSums& sums, double v) noexcept;
    // Adds the completed step sum v to the window and the history and starts a new step.
    void completeStep(RunningSums& sums, double v) noexcept;
    // ExecuteFrames' loop with the exponent's power function fixed.
    template <class Power>
    void addFrames(RunningSums& sums, const double* input, std::int32_t executions, Power power) noexcept;
    // (window sum / window length)^(1/p).
    double mean() const noexcept;
    void onExponentChanged(const DataParm& parm, const SRDataObject& value);
    void onWindowLengthChanged(const DataParm& parm, const SRDataObject& value);
    // Time resolution and maximum window length, told apart by the parameter's name.
    void onResolutionOrMaxChanged(const DataParm& parm, const SRDataObject& value);
    void emptyWindow();

    std::int32_t windowLength_ = 0;    // W, executions; 0 until set
    double normalisation_ = 0.0;       // 1 / (steps in window x S)
    std::int32_t timeResolution_ = 1;  // S, executions per step
    std::int32_t maxWindowLength_ = 0; // M, executions
    std::int32_t historyLength_ = 0;   // step sums the history holds
    std::int32_t stepsInWindow_ = 0;   // newest step sums that form the window
    SampleHistory history_;            // step sums
    std::int32_t exponentMode_ = 1;    // 0: p = 1, 1: p = 2, 2: any other p
    double exponent_ = 2.0;            // p
    double inverseExponent_ = 0.5;     // 1 / p
    RunningSums sums_;
};

using WindowIntegratorBlock = SRCA597C20;
