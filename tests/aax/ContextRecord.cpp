/*
 * Implements the fake host's context record and render driver. The constructor fills the record's
 * own buffers, pointer arrays and taps, then points the context's fields at them. deliver and
 * setFrames change those members between render calls, and renderOnThread passes the contexts of
 * several records to a render procedure on a thread it then waits for.
 */
#include "ContextRecord.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace fakeaax {

ContextRecord::ContextRecord(int channels, std::int32_t maxFrames)
    : channels_(channels),
      maxFrames_(maxFrames),
      frames_(maxFrames),
      inputs_(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(maxFrames), 0.0f)),
      outputs_(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(maxFrames), 0.0f)),
      taps_(static_cast<std::size_t>(2 * channels), 0.0f)
{
    // Channels must be positive, but zero frames is allowed: the buffers are then empty.
    if (channels <= 0 || maxFrames < 0) {
        throw std::invalid_argument("a context record needs channels and a frame count");
    }
    for (int c = 0; c < channels; ++c) {
        inputPointers_.push_back(inputs_[static_cast<std::size_t>(c)].data());
        outputPointers_.push_back(outputs_[static_cast<std::size_t>(c)].data());
    }
    for (float& value : taps_) {
        tapPointers_.push_back(&value);
    }
    // Every context field points into this record's own members, so the record must stay at one
    // address; copying is deleted for that reason.
    context_.masterBypass = &bypass_;
    context_.effectAddress = &effectAddress_;
    context_.inputs = inputPointers_.data();
    context_.outputs = outputPointers_.data();
    context_.bufferLengthInFrames = &frames_;
    context_.meterTaps = tapPointers_.data();
}

bool ContextRecord::deliver(mivoaax::ContextField field, const unsigned char* bytes, std::uint32_t sizeInBytes)
{
    // The size must match exactly; any other size leaves the field as it was and answers false.
    if (field == mivoaax::kFieldMasterBypass && sizeInBytes == sizeof bypass_) {
        std::memcpy(&bypass_, bytes, sizeInBytes);
        return true;
    }
    if (field == mivoaax::kFieldEffectAddress && sizeInBytes == sizeof effectAddress_) {
        std::memcpy(&effectAddress_, bytes, sizeInBytes);
        return true;
    }
    return false;
}

void ContextRecord::setFrames(std::int32_t frames)
{
    // With maxFrames 512, setFrames(600) gives 512 and setFrames(-3) gives 0, so input() and
    // output() never read past the buffers.
    frames_ = std::clamp(frames, 0, maxFrames_);
}

void ContextRecord::setInput(int channel, const std::vector<float>& samples)
{
    // A vector shorter than frames_ overwrites only its own length; the rest of the buffer keeps
    // its earlier samples.
    const std::size_t count = std::min(samples.size(), static_cast<std::size_t>(frames_));
    std::copy_n(samples.begin(), count, inputPointers_[static_cast<std::size_t>(channel)]);
}

std::vector<float> ContextRecord::input(int channel) const
{
    const float* samples = inputPointers_[static_cast<std::size_t>(channel)];
    return std::vector<float>(samples, samples + frames_);
}

std::vector<float> ContextRecord::output(int channel) const
{
    const float* samples = outputPointers_[static_cast<std::size_t>(channel)];
    return std::vector<float>(samples, samples + frames_);
}

void ContextRecord::renderInPlace()
{
    // From here the outputs alias the inputs, so output() reads the input buffers.
    outputPointers_ = inputPointers_;
    context_.outputs = outputPointers_.data();
}

void ContextRecord::resetTaps()
{
    std::fill(taps_.begin(), taps_.end(), 0.0f);
}

long renderOnThread(mivoaax::RenderProcedure procedure, const std::vector<ContextRecord*>& records,
                    ThreadAllocationCounter allocationCounter)
{
    // Made before the thread starts: the driver's own allocations stay out of the count.
    std::vector<mivoaax::AAXContext*> contexts;
    contexts.reserve(records.size());
    for (ContextRecord* record : records) {
        contexts.push_back(record->context());
    }
    long allocations = 0;
    std::thread renderThread([&] {
        // The counter is read on the render thread itself, before and after the call, so the
        // difference covers only that thread's allocations.
        const long before = allocationCounter == nullptr ? 0 : allocationCounter();
        procedure(contexts.data(), contexts.data() + contexts.size());
        allocations = allocationCounter == nullptr ? 0 : allocationCounter() - before;
    });
    renderThread.join();
    return allocations;
}

} // namespace fakeaax
