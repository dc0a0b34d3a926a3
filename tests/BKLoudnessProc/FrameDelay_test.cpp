/*
 * Feeds a two-channel ramp through FrameDelay in calls of changing sizes and checks that each
 * channel comes out shifted by exactly the delay, with zeros before it. prepare runs once before
 * any process call.
 */
#include "FrameDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The output is the input delayed by exactly the delay, from silence, whatever the calls' sizes:
// shorter than the delay, equal to it, one longer, much longer, in turn.
TEST(FrameDelay, DelaysEveryChannelExactlyWhateverTheSplit)
{
    constexpr int delay = 31;
    constexpr int maxFrames = 200;
    constexpr int total = 2000;
    std::vector<std::vector<float>> input(2, std::vector<float>(total));
    for (int i = 0; i < total; ++i) {
        // Samples start at 1, so no input sample is zero and silence cannot pass for delayed
        // input; channel 1 is negated and halved, so swapped channels would fail.
        input[0][static_cast<size_t>(i)] = static_cast<float>(i + 1);
        input[1][static_cast<size_t>(i)] = -static_cast<float>(i + 1) * 0.5f;
    }
    bkloudness::FrameDelay frameDelay;
    frameDelay.prepare(2, delay, maxFrames);
    std::vector<std::vector<float>> output(2);
    std::vector<float> block0(maxFrames), block1(maxFrames);
    float* outputs[2] = {block0.data(), block1.data()};
    const int splits[] = {1, 2, 30, 31, 32, 200, 7, 31, 150, 62};
    int at = 0;
    for (size_t call = 0; at < total; ++call) {
        const int n = std::min(splits[call % std::size(splits)], total - at);
        const float* inputs[2] = {input[0].data() + at, input[1].data() + at};
        frameDelay.process(inputs, n, outputs);
        output[0].insert(output[0].end(), block0.begin(), block0.begin() + n);
        output[1].insert(output[1].end(), block1.begin(), block1.begin() + n);
        at += n;
    }
    for (size_t c = 0; c < 2; ++c) {
        for (int i = 0; i < total; ++i) {
            // Frame 31 of channel 0 expects input[0][0], which is 1.
            const float expected = i < delay ? 0.0f : input[c][static_cast<size_t>(i - delay)];
            ASSERT_EQ(output[c][static_cast<size_t>(i)], expected) << "channel " << c << ", frame " << i;
        }
    }
}

} // namespace
