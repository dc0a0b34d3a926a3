/*
 * Drives a host processor through analysis and rendering in consecutive windows of a selection,
 * taking input from an in-memory track and answering the processor's GetAudio calls from the same
 * track. The constructor initialises the processor with the effect and this driver, and sets its
 * output bounds; the destructor uninitialises it. analyse() and render() both split
 * [selectionStart, selectionEnd) with forEachWindow and bracket the windows with the matching Pre
 * and Post calls. Input windows are zero-padded outside the track, and rendered windows start
 * filled with kUnwritten.
 */
#include "AudioSuiteDriver.h"

#include <algorithm>
#include <stdexcept>

namespace fakeaax {

namespace {

// The pointers stay valid only while the buffers they point into are not resized or destroyed.
std::vector<float*> pointersTo(Track& buffers)
{
    std::vector<float*> pointers;
    for (std::vector<float>& buffer : buffers) {
        pointers.push_back(buffer.data());
    }
    return pointers;
}

} // namespace

AudioSuiteDriver::AudioSuiteDriver(InstanceReference processor, mivoaax::IEffectParameters& effect, Track source,
                                   AudioSuiteSetup setup)
    : instance_(std::move(processor)),
      processor_(static_cast<mivoaax::IHostProcessor*>(instance_.get())),
      source_(std::move(source)),
      setup_(setup)
{
    // processor_ is checked before any use, so a null cast result fails construction instead of
    // being dereferenced later.
    if (processor_ == nullptr) {
        throw std::invalid_argument("no host processor to drive");
    }
    if (setup_.selectionEnd < 0) {
        // A negative end means the whole length of the first channel; an empty track gives 0,
        // which produces no windows.
        setup_.selectionEnd = source_.empty() ? 0 : static_cast<std::int64_t>(source_[0].size());
    }
    processor_->Initialize(&effect, this);
    std::int64_t destinationStart = 0;
    std::int64_t destinationEnd = 0;
    // The destination bounds the processor reports are not kept.
    processor_->InitOutputBounds(setup_.selectionStart, setup_.selectionEnd, &destinationStart, &destinationEnd);
}

AudioSuiteDriver::~AudioSuiteDriver()
{
    processor_->Uninitialize();
}

void AudioSuiteDriver::forEachWindow(
    const std::function<void(int index, std::int64_t location, std::int32_t frames)>& window) const
{
    int index = 0;
    // Every window is windowFrames long except a shorter last one. For example, start 0, end 100
    // and 64 frames give (0, 0, 64) then (1, 64, 36).
    for (std::int64_t location = setup_.selectionStart; location < setup_.selectionEnd;
         location += setup_.windowFrames) {
        window(index++, location,
               static_cast<std::int32_t>(std::min<std::int64_t>(setup_.windowFrames, setup_.selectionEnd - location)));
    }
}

void AudioSuiteDriver::analyse()
{
    processor_->PreAnalyze(channels(), setup_.windowFrames);
    forEachWindow([&](int, std::int64_t location, std::int32_t frames) { analyseWindow(location, channels(), frames); });
    processor_->PostAnalyze();
}

Track AudioSuiteDriver::render(int outputChannels, const std::function<void(int)>& beforeWindow)
{
    // A negative count means as many outputs as inputs. Each window's output is appended per
    // channel, so the result is the concatenation of all windows.
    const int outputs = outputChannels < 0 ? channels() : outputChannels;
    Track rendered(static_cast<std::size_t>(outputs));
    processor_->PreRender(channels(), outputs, setup_.windowFrames);
    forEachWindow([&](int index, std::int64_t location, std::int32_t frames) {
        if (beforeWindow) {
            beforeWindow(index);
        }
        const Track window = renderWindow(location, channels(), outputs, frames);
        for (std::size_t c = 0; c < rendered.size(); ++c) {
            rendered[c].insert(rendered[c].end(), window[c].begin(), window[c].end());
        }
    });
    processor_->PostRender();
    return rendered;
}

void AudioSuiteDriver::analyseWindow(std::int64_t location, int channels, std::int32_t frames)
{
    Track inputs = sourceAt(location, channels, frames);
    const std::vector<float*> inputPointers = pointersTo(inputs);
    processor_->SetLocation(location);
    std::int32_t windowFrames = frames;
    processor_->AnalyzeAudio(inputPointers.data(), channels, &windowFrames);
}

Track AudioSuiteDriver::renderWindow(std::int64_t location, int inputChannels, int outputChannels, std::int32_t frames)
{
    Track inputs = sourceAt(location, inputChannels, frames);
    // Outputs start as kUnwritten, so samples the processor never wrote can be told apart from
    // silence.
    Track outputs(static_cast<std::size_t>(outputChannels), std::vector<float>(static_cast<std::size_t>(frames), kUnwritten));
    const std::vector<float*> inputPointers = pointersTo(inputs);
    const std::vector<float*> outputPointers = pointersTo(outputs);
    processor_->SetLocation(location);
    std::int32_t windowFrames = frames;
    processor_->RenderAudio(inputPointers.data(), inputChannels, outputPointers.data(), outputChannels, &windowFrames);
    return outputs;
}

Track AudioSuiteDriver::sourceAt(std::int64_t location, int channels, std::int32_t frames) const
{
    // Positions outside the track and channels past its end stay 0. For example, location -2 with
    // 4 frames over a 3-sample channel gives 0, 0, s0, s1. max(frames, 0) keeps a negative count
    // from sizing the buffer.
    Track audio(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(std::max(frames, 0)), 0.0f));
    for (std::size_t c = 0; c < audio.size() && c < source_.size(); ++c) {
        const auto length = static_cast<std::int64_t>(source_[c].size());
        for (std::int64_t i = 0; i < frames; ++i) {
            const std::int64_t position = location + i;
            if (position >= 0 && position < length) {
                audio[c][static_cast<std::size_t>(i)] = source_[c][static_cast<std::size_t>(position)];
            }
        }
    }
    return audio;
}

mivoaax::Result AudioSuiteDriver::GetAudio(float* const* buffers, std::int32_t count, std::int64_t location,
                                           std::int32_t* frames)
{
    // The call is recorded with the frame count as requested, before the adjustment below.
    getAudioCalls_.push_back({count, location, *frames});
    const Track audio = sourceAt(location, count, *frames);
    for (std::int32_t c = 0; c < count; ++c) {
        std::copy(audio[static_cast<std::size_t>(c)].begin(), audio[static_cast<std::size_t>(c)].end(), buffers[c]);
    }
    *frames += setup_.extraFramesAnswered;
    return mivoaax::kSuccess;
}

} // namespace fakeaax
