// The fake host's context record of one instance and its render driver: the fields a component
// declares (bypass, effect address, audio in and out, buffer length, meter taps), the packets the
// instance posts copied into them, and the component's render procedure called on a thread of its
// own with a range of records, as a host's real-time thread calls it.
#pragma once

#include "AAXContext.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace fakeaax {

class ContextRecord {
public:
    // Buffers for channels channels of up to maxFrames frames, zeroed; 2 * channels meter taps in
    // one contiguous array (inputs, then outputs, in meter-list order), at 0; no bypass, no effect
    // address, a buffer length of maxFrames.
    ContextRecord(int channels, std::int32_t maxFrames);
    ContextRecord(const ContextRecord&) = delete;
    ContextRecord& operator=(const ContextRecord&) = delete;

    int channels() const { return channels_; }
    std::int32_t maxFrames() const { return maxFrames_; }
    mivoaax::AAXContext* context() { return &context_; }

    // Copies a packet's bytes into private-data field `field` as a host does before the next render
    // call: field 0 takes exactly 4 bytes, field 1 exactly 8 (the sizes the component declares).
    // Answers false, and changes nothing, for another field or size.
    bool deliver(mivoaax::ContextField field, const unsigned char* bytes, std::uint32_t sizeInBytes);

    std::int32_t bypass() const { return bypass_; }
    void* effectAddress() const { return effectAddress_; }
    // The frames of the next call (at most maxFrames).
    void setFrames(std::int32_t frames);
    std::int32_t frames() const { return frames_; }
    // Writes channel c's first frames() samples.
    void setInput(int channel, const std::vector<float>& samples);
    std::vector<float> input(int channel) const;
    std::vector<float> output(int channel) const;
    // Renders in place: the output pointers become the input buffers.
    void renderInPlace();
    // Tap i in meter-list order (inputs 0 .. channels-1, then outputs).
    float tap(int index) const { return taps_[static_cast<std::size_t>(index)]; }
    float inputTap(int channel) const { return tap(channel); }
    float outputTap(int channel) const { return tap(channels_ + channel); }
    // Every tap back to 0, as a host does after reading them.
    void resetTaps();

private:
    int channels_;
    std::int32_t maxFrames_;
    std::int32_t bypass_ = 0;
    void* effectAddress_ = nullptr;
    std::int32_t frames_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    std::vector<float> taps_;
    std::vector<float*> tapPointers_;
    mivoaax::AAXContext context_;
};

// Reads how many allocations the calling thread has made so far.
using ThreadAllocationCounter = long (*)();

// Calls procedure with the records' contexts, first to last, on a new thread, and waits for it.
// With a counter, answers how many allocations that render thread made inside the procedure
// (other threads' allocations meanwhile are not counted); else 0.
long renderOnThread(mivoaax::RenderProcedure procedure, const std::vector<ContextRecord*>& records,
                    ThreadAllocationCounter allocationCounter = nullptr);

} // namespace fakeaax
