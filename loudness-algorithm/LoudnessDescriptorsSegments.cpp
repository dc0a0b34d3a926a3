// The fast step of the loudness algorithm's run loop: the graph computed one
// segment of frames at a time (LoudnessDescriptorsAlgorithm.h).
//
// Within a segment every pass runs the same blocks except on its last pass,
// where the 60-per-second groups may run. So the blocks that run on every
// frame (or on every second one) each take the whole segment in run order,
// the 60-per-second groups run once their inputs hold the last pass's values,
// and the I/O block's exchange is done for all passes at the end: the values
// and their order are those of the passes, to the bit.
#include "LoudnessDescriptorsAlgorithm.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <type_traits>

namespace
{
constexpr std::int32_t kPathChannels = LoudnessDescriptorsAlgorithm::kPathChannels;
// Host channels (0-based) in the order of the decimator's and the true-peak
// interpolator's inputs: every channel but 3, the low-frequency effects.
constexpr std::array<std::int32_t, kPathChannels> kPathHostChannels = {0, 1, 2, 4, 5};
constexpr std::int32_t kLowFrequencyHostChannel = 3;
// The true-peak outputs of the path channels in the order of the channel
// levels' inputs, with the low-frequency magnitude as input 4 (index 3).
constexpr std::int32_t kLevelOfLowFrequency = 3;
constexpr std::array<std::int32_t, kPathChannels> kLevelOfPathChannel = {0, 1, 2, 4, 5};
} // namespace

bool LoudnessDescriptorsAlgorithm::segmentsApply() const
{
    return chunkPosition_ == -1 && io_.GetFrameCount() == 1 && squaring_.CanExecuteFrames() &&
           truePeak_.CanExecuteFrames() && overallTruePeak_.CanExecuteFrames();
}

std::int32_t LoudnessDescriptorsAlgorithm::segmentLength(std::int32_t remaining) const
{
    std::int32_t length = std::min(remaining, kSegmentFrames);
    // A 60-per-second group runs on the pass after which its counter reaches 1:
    // that pass ends the segment.
    length = std::min(length, 1 - momentaryGatingGate_);
    length = std::min(length, 1 - windowGatingGate_);
    // Queued changes apply after the frame of the poll, which ends the segment.
    length = std::min(length, FramesToCommandQueuePoll());
    // Gliders on their way move after the frames of the steps and clean-ups;
    // without any, those calls change nothing.
    if (gliderRegistry_.GetActiveCount() > 0)
    {
        length = std::min(length, std::max(gliderRegistry_.GetStepCountdown(), 1));
        length = std::min(length, std::max(gliderRegistry_.GetCleanUpCountdown(), 1));
    }
    return std::max(length, 1);
}

template <class Sample>
LoudnessDescriptorsAlgorithm::OutputsRead LoudnessDescriptorsAlgorithm::outputsRead(
    const Sample* const* outputs) noexcept
{
    const auto anyRead = [outputs](std::int32_t first, std::int32_t lastOutput) {
        for (std::int32_t j = first; j <= lastOutput; ++j)
        {
            if (outputs[j] != nullptr)
                return true;
        }
        return false;
    };
    OutputsRead read;
    read.momentary = outputs[LoudnessOutputMomentary] != nullptr ||
                     anyRead(LoudnessOutputIntegrated, LoudnessOutputIntegratedSecondGate);
    read.windows = anyRead(LoudnessOutputLongWindow, LoudnessOutputShortWindowMaximum);
    read.peaks = anyRead(LoudnessOutputOverallTruePeak, LoudnessOutputChannelLevel6);
    return read;
}

template <class Sample>
void LoudnessDescriptorsAlgorithm::runSegments(const Sample* const* inputs, Sample* const* outputs, int frames)
{
    int frame = 0;
    while (frame < frames)
    {
        if (!segmentsApply())
        {
            runFrame(inputs, outputs, frame);
            ++frame;
            continue;
        }
        const std::int32_t length = segmentLength(frames - frame);
        processSegment(inputs, outputs, frame, length);
        // Only the services of a segment's last frame can change anything
        // (segmentLength), so the glider countdowns may all run first.
        gliderRegistry_.AdvanceFrames(length);
        for (std::int32_t k = 0; k < length; ++k)
            PollCommandQueue();
        frame += length;
    }
}

template <class Sample>
void LoudnessDescriptorsAlgorithm::processSegment(const Sample* const* inputs, Sample* const* outputs, int start,
                                                  int count) noexcept
{
    SegmentBuffers& b = *segment_;
    const OutputsRead read = outputsRead(outputs);
    const std::int32_t passes = count;
    const std::int32_t last = passes - 1;
    const bool halfRate = rateClass_.halfRateLoudnessPath;
    const std::int32_t gatingPeriod = rateClass_.gatingPeriodFrames;

    // Output frame start carries what the I/O block stored in the pass before the segment.
    const double* stored = io_.DescriptorOutputFrame();
    for (std::int32_t j = 0; j < kDescriptorOutputs; ++j)
    {
        if (outputs[j] != nullptr)
            outputs[j][start] = static_cast<Sample>(stored[j]);
    }

    // Path channels silent throughout the segment (+0.0 in every pass): with
    // no level read and a decimator that passes +0.0 through unchanged, they
    // are not staged, and the loudness blocks pass over them as far as each
    // can (SilentChannels); where a block reads one, it reads b.zeros.
    SilentChannels silent = 0;     // by path channel
    SilentChannels silentHost = 0; // the same by host channel
    if (!read.peaks && decimator_.PassesSilenceThrough())
    {
        for (std::int32_t c = 0; c < kPathChannels; ++c)
        {
            const std::int32_t host = kPathHostChannels[c];
            if (isPositiveZero(io_.ReadOutput(host)) && allPositiveZero(inputs[host] + start, passes - 1))
            {
                silent |= SilentChannels{1} << c;
                silentHost |= SilentChannels{1} << host;
            }
        }
    }

    // Each pass's input is the frame staged one frame earlier; the first pass
    // takes what the I/O block loaded in the pass before the segment.
    for (std::int32_t c = 0; c < kHostChannels; ++c)
    {
        // The low-frequency channel feeds only its magnitude, a level.
        if ((c == kLowFrequencyHostChannel && !read.peaks) || isSilent(silentHost, c))
            continue;
        b.host[c][0] = io_.ReadOutput(c);
        stageFinite(inputs[c] + start, b.host[c].data() + 1, passes - 1);
    }

    // The rate gates; every counter advances on every pass. A 60-per-second
    // group runs at most once in a segment, on its last pass (segmentLength),
    // so its counter takes all passes in one step. The half-rate groups run
    // on every second pass, listed pass by pass (counted in locals: the
    // lists' stores would otherwise make the compiler store and reload the
    // members on every pass); at full rate they run on every pass.
    const auto advanceOnce = [passes](std::int32_t& counter, std::int32_t periodFrames) {
        counter += passes;
        if (counter > 0)
        {
            assert(counter == 1);
            counter = -(periodFrames - 1);
            return true;
        }
        return false;
    };
    std::int32_t loudnessRuns = passes;
    std::int32_t windowRuns = passes;
    if (halfRate)
    {
        loudnessRuns = 0;
        windowRuns = 0;
        std::int32_t loudnessPathGate = loudnessPathGate_;
        std::int32_t windowPathGate = windowPathGate_;
        for (std::int32_t k = 0; k < passes; ++k)
        {
            if (groupRuns(loudnessPathGate, kHalfRatePeriodFrames))
                b.loudnessPasses[loudnessRuns++] = k;
            if (groupRuns(windowPathGate, kHalfRatePeriodFrames))
                b.windowPasses[windowRuns++] = k;
        }
        loudnessPathGate_ = loudnessPathGate;
        windowPathGate_ = windowPathGate;
    }
    const bool momentaryGating = advanceOnce(momentaryGatingGate_, gatingPeriod);
    const bool windowGating = advanceOnce(windowGatingGate_, gatingPeriod);

    // The descriptor values as the I/O block reads them before the segment:
    // those of the 60-per-second groups stand so until the last pass.
    std::array<double, kDescriptorOutputs> held;
    for (std::int32_t j = 0; j < kDescriptorOutputs; ++j)
        held[j] = io_.ReadInput(j);
    // The sum a window pass before the segment's first loudness pass reads.
    double sum = channelWeights_.ReadOutput(0);

    // Loudness path: decimation, then the loudness group and the window group.
    std::array<const double*, kPathChannels> pathInputs;
    std::array<double*, kPathChannels> decimated;
    std::array<double*, kPathChannels> weighted;
    std::array<double*, kPathChannels> squared;
    for (std::int32_t c = 0; c < kPathChannels; ++c)
    {
        pathInputs[c] = isSilent(silent, c) ? b.zeros.data() : b.host[kPathHostChannels[c]].data();
        decimated[c] = b.decimated[c].data();
        weighted[c] = b.weighted[c].data();
        squared[c] = b.squared[c].data();
    }
    // A block's unwritten silent outputs are read as b.zeros by the next.
    const auto zerosWhereSilent = [&b](SilentChannels skipped, const std::array<double*, kPathChannels>& signals) {
        std::array<const double*, kPathChannels> read;
        for (std::int32_t c = 0; c < kPathChannels; ++c)
            read[c] = isSilent(skipped, c) ? b.zeros.data() : signals[c];
        return read;
    };
    const SilentChannels silentDecimated =
        decimator_.ExecuteFrames(pathInputs.data(), decimated.data(), passes, silent);
    if (loudnessRuns > 0)
    {
        std::array<const double*, kPathChannels> weightingInputs = zerosWhereSilent(silentDecimated, decimated);
        if (loudnessRuns != passes)
        {
            for (std::int32_t c = 0; c < kPathChannels; ++c)
            {
                if (isSilent(silentDecimated, c))
                    continue;
                for (std::int32_t i = 0; i < loudnessRuns; ++i)
                    b.decimatedAtLoudnessPasses[c][i] = b.decimated[c][b.loudnessPasses[i]];
                weightingInputs[c] = b.decimatedAtLoudnessPasses[c].data();
            }
        }
        double* summed = b.summed.data();
        const SilentChannels silentWeighted =
            kWeighting_.ExecuteFrames(weightingInputs.data(), weighted.data(), loudnessRuns, silentDecimated);
        const SilentChannels silentSquared = squaring_.ExecuteFrames(
            zerosWhereSilent(silentWeighted, weighted).data(), squared.data(), loudnessRuns, silentWeighted);
        channelWeights_.ExecuteFrames(zerosWhereSilent(silentSquared, squared).data(), &summed, loudnessRuns,
                                      silentSquared);
        if (read.momentary)
            momentaryWindow_.ExecuteFrames(summed, loudnessRuns);
        shortTermWindow_.ExecuteFrames(summed, loudnessRuns);
    }
    if (momentaryGating)
        runMomentaryGatingGroup();
    if (read.windows && windowRuns > 0)
    {
        const double* windowInput = b.summed.data();
        if (windowRuns != passes || loudnessRuns != passes)
        {
            // Each window pass reads the sum of the latest loudness pass up to it.
            std::int32_t next = 0;
            for (std::int32_t i = 0; i < windowRuns; ++i)
            {
                while (next < loudnessRuns && b.loudnessPasses[next] <= b.windowPasses[i])
                    sum = b.summed[next++];
                b.summedAtWindowPasses[i] = sum;
            }
            windowInput = b.summedAtWindowPasses.data();
        }
        longWindow_.ExecuteFrames(windowInput, windowRuns);
        shortWindow_.ExecuteFrames(windowInput, windowRuns);
    }
    if (read.windows && windowGating)
        runWindowGatingGroup();
    if (read.peaks)
        processPeaks<Sample>(b, passes);

    // Output frames start + 1 ... start + last: the descriptor values of the
    // passes before the last, in which only the true-peak outputs move.
    for (std::int32_t j = 0; j < kDescriptorOutputs; ++j)
    {
        if (outputs[j] == nullptr)
            continue;
        const double* perPass = nullptr;
        if (j == LoudnessOutputOverallTruePeak)
            perPass = b.overallPeak.data();
        else if (j >= LoudnessOutputChannelLevel1 && j <= LoudnessOutputChannelLevel6)
            perPass = b.levels[j - LoudnessOutputChannelLevel1].data();
        writePasses(perPass, held[j], outputs[j] + start + 1, last);
    }

    // The last pass: the I/O block stores its descriptor values and loads
    // the frame the next pass reads.
    std::array<double, kDescriptorOutputs> descriptors;
    for (std::int32_t j = 0; j < kDescriptorOutputs; ++j)
        descriptors[j] = io_.ReadInput(j);
    std::array<double, kHostChannels> nextHostFrame;
    for (std::int32_t c = 0; c < kHostChannels; ++c)
        nextHostFrame[c] = finiteOrSilence(inputs[c][start + last]);
    io_.ExecuteWith(descriptors.data(), nextHostFrame.data());
}

template <class Sample>
void LoudnessDescriptorsAlgorithm::processPeaks(SegmentBuffers& b, std::int32_t passes) noexcept
{
    std::array<const double*, kPathChannels> pathInputs;
    std::array<double*, kPathChannels> peaks;
    for (std::int32_t c = 0; c < kPathChannels; ++c)
    {
        pathInputs[c] = b.host[kPathHostChannels[c]].data();
        peaks[c] = b.peaks[c].data();
    }
    truePeak_.ExecuteFrames(pathInputs.data(), peaks.data(), passes);
    const double* lowFrequency = b.host[kLowFrequencyHostChannel].data();
    double* lowFrequencyMagnitude = b.lowFrequencyMagnitude.data();
    lfeMagnitude_.ExecuteFrames(&lowFrequency, &lowFrequencyMagnitude, passes);
    std::array<const double*, kHostChannels> levelInputs;
    std::array<double*, kHostChannels> levels;
    for (std::int32_t c = 0; c < kPathChannels; ++c)
        levelInputs[kLevelOfPathChannel[c]] = b.peaks[c].data();
    levelInputs[kLevelOfLowFrequency] = lowFrequencyMagnitude;
    for (std::int32_t c = 0; c < kHostChannels; ++c)
        levels[c] = b.levels[c].data();
    // A float run needs the levels only to float precision: they reach its
    // outputs through float casts, the running maximum and the I/O block's
    // stored values, all of which keep the float of each level.
    if constexpr (std::is_same_v<Sample, float>)
        channelLevels_.ExecuteFramesForSingleOutputs(levelInputs.data(), levels.data(), passes);
    else
        channelLevels_.ExecuteFrames(levelInputs.data(), levels.data(), passes);
    std::array<const double*, kPathChannels> levelsWithoutLowFrequency;
    for (std::int32_t c = 0; c < kPathChannels; ++c)
        levelsWithoutLowFrequency[c] = b.levels[kLevelOfPathChannel[c]].data();
    overallTruePeak_.ExecuteFrames(levelsWithoutLowFrequency.data(), b.overallPeak.data(), passes);
}

template <class Sample>
void LoudnessDescriptorsAlgorithm::stageFinite(const Sample* in, double* out, std::int32_t count) noexcept
{
#if LOUDNESS_BLOCKS_AVX2_PATH
    if (blockVectorPath() == BlockVectorPath::Avx2)
    {
        stageFiniteAvx2(in, out, count);
        return;
    }
#endif
    stageFiniteLoop(in, out, count);
}

template <class Sample>
void LoudnessDescriptorsAlgorithm::writePasses(const double* perPass, double held, Sample* output,
                                               std::int32_t count) noexcept
{
#if LOUDNESS_BLOCKS_AVX2_PATH
    if (blockVectorPath() == BlockVectorPath::Avx2)
    {
        writePassesAvx2(perPass, held, output, count);
        return;
    }
#endif
    writePassesLoop(perPass, held, output, count);
}

template <class Sample>
void LoudnessDescriptorsAlgorithm::stageFiniteLoop(const Sample* in, double* out, std::int32_t count) noexcept
{
    for (std::int32_t k = 0; k < count; ++k)
        out[k] = finiteOrSilence(in[k]);
}

template <class Sample>
void LoudnessDescriptorsAlgorithm::writePassesLoop(const double* perPass, double held, Sample* output,
                                                   std::int32_t count) noexcept
{
    if (perPass != nullptr)
    {
        for (std::int32_t k = 0; k < count; ++k)
            output[k] = static_cast<Sample>(perPass[k]);
    }
    else
    {
        std::fill_n(output, count, static_cast<Sample>(held));
    }
}

#if LOUDNESS_BLOCKS_AVX2_PATH
// The same loops, compiled for AVX2 (they are inlined here).
template <class Sample>
LOUDNESS_BLOCKS_AVX2_TARGET void LoudnessDescriptorsAlgorithm::stageFiniteAvx2(const Sample* in, double* out,
                                                                              std::int32_t count) noexcept
{
    stageFiniteLoop(in, out, count);
}

template <class Sample>
LOUDNESS_BLOCKS_AVX2_TARGET void LoudnessDescriptorsAlgorithm::writePassesAvx2(const double* perPass, double held,
                                                                              Sample* output,
                                                                              std::int32_t count) noexcept
{
    writePassesLoop(perPass, held, output, count);
}
#endif

template void LoudnessDescriptorsAlgorithm::runSegments(const float* const*, float* const*, int);
template void LoudnessDescriptorsAlgorithm::runSegments(const double* const*, double* const*, int);
