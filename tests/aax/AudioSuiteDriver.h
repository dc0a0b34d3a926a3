// The fake host's AudioSuite side: an offline processor run over a selection of an in-memory
// track, in windows, the way a host runs one (the analysis pass, then the render pass), with the
// host's GetAudio answered from the track and the rendered windows collected into an output track.
#pragma once

#include "FakeAaxHost.h"
#include "IEffectParameters.h"
#include "IHostProcessor.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace fakeaax {

// Planar audio: one vector of samples per channel, all of one length.
using Track = std::vector<std::vector<float>>;

// One GetAudio call the processor made.
struct GetAudioCall {
    int channels;
    std::int64_t location;
    std::int32_t frames; // asked for
};

struct AudioSuiteSetup {
    std::int64_t selectionStart = 0;
    // One past the selection's last sample; -1: the track's end. The selection may reach past the
    // track (its audio is zeros there); nothing of that length is allocated.
    std::int64_t selectionEnd = -1;
    std::int32_t windowFrames = 4096;
    // A faulty host: GetAudio answers this many frames more than it was asked for (and wrote).
    std::int32_t extraFramesAnswered = 0;
};

class AudioSuiteDriver final : public mivoaax::IHostProcessorDelegate {
public:
    // The value every output sample holds before the processor writes it.
    static constexpr float kUnwritten = -1234.5f;

    // Takes the host's reference to a processor, initialises it with the instance's effect and this
    // host, and gives it the selection. Empty references are refused with std::invalid_argument.
    AudioSuiteDriver(InstanceReference processor, mivoaax::IEffectParameters& effect, Track source,
                     AudioSuiteSetup setup = {});
    ~AudioSuiteDriver();
    AudioSuiteDriver(const AudioSuiteDriver&) = delete;
    AudioSuiteDriver& operator=(const AudioSuiteDriver&) = delete;

    mivoaax::IHostProcessor& processor() const { return *processor_; }
    std::int64_t selectionStart() const { return setup_.selectionStart; }
    std::int64_t selectionEnd() const { return setup_.selectionEnd; }

    // The analysis pass: PreAnalyze, AnalyzeAudio for each window of the selection, PostAnalyze.
    void analyse();
    // The render pass with as many outputs as inputs, or outputChannels: PreRender, RenderAudio
    // for each window (beforeWindow(index) runs before each), PostRender. Answers the rendered
    // selection.
    Track render(int outputChannels = -1, const std::function<void(int)>& beforeWindow = {});

    // Single windows, as the passes make them: SetLocation, input buffers of exactly frames frames
    // holding the track's audio at location (channels of them), then the call.
    void analyseWindow(std::int64_t location, int channels, std::int32_t frames);
    // Output buffers of exactly frames frames, filled with kUnwritten before the call.
    Track renderWindow(std::int64_t location, int inputChannels, int outputChannels, std::int32_t frames);

    // The track's audio at location (zeros outside it), frames frames of each of channels channels.
    Track sourceAt(std::int64_t location, int channels, std::int32_t frames) const;

    // Every GetAudio call since the last clear, in order.
    const std::vector<GetAudioCall>& getAudioCalls() const { return getAudioCalls_; }
    void clearGetAudioCalls() { getAudioCalls_.clear(); }

    mivoaax::Result GetAudio(float* const* buffers, std::int32_t count, std::int64_t location,
                             std::int32_t* frames) override;

private:
    int channels() const { return static_cast<int>(source_.size()); }
    // Each window of the selection: its location and frames.
    void forEachWindow(const std::function<void(int index, std::int64_t location, std::int32_t frames)>& window) const;

    InstanceReference instance_;
    mivoaax::IHostProcessor* processor_;
    Track source_;
    AudioSuiteSetup setup_;
    std::vector<GetAudioCall> getAudioCalls_;
};

} // namespace fakeaax
