#include "KWeightingBlock.h"

#include "BlockVectorPath.h"
#include "DataParmFunctor.h"
#include "DoublePair.h"
#include "PositiveZero.h"
#include "Transpose4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if LOUDNESS_BLOCKS_AVX2_PATH
#include <immintrin.h>
#endif

namespace
{
constexpr const char* kClassId = "97941F69";
constexpr const char* kTypeParm = "45333ECD";
constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kBadType = "A58512B1";

// Below the smallest normal double a stored output only decays into
// denormals, which cost far more per operation; it is stored as 0 instead
// (the difference is under 1e-307 of full scale).
double flushBelowNormal(double y)
{
    return std::fabs(y) < std::numeric_limits<double>::min() ? 0.0 : y;
}

// The same test lane by lane: |y| < min holds where -min < y < min (NaN fails both).
DoublePair flushBelowNormal(DoublePair y)
{
    constexpr double kMin = std::numeric_limits<double>::min();
    return ((y < kMin) & (y > -kMin)) ? DoublePair{} : y;
}

#if LOUDNESS_BLOCKS_AVX2_PATH
// Four channels side by side in the lanes of one register. Each lane steps
// its section with runSection's operations in runSection's order, unfused,
// and flushes its output as flushBelowNormal does (|y| < min gives +0.0, NaN
// stays), so every lane computes what the scalar step computes.
struct QuadSection
{
    __m256d b0, b1, b2, a1, a2;
    // a1 * +0.0: the product with a flushed y[n-1].
    __m256d a1TimesZero;
};

LOUDNESS_BLOCKS_AVX2_TARGET inline QuadSection quadSection(const BiquadCoefficients& k) noexcept
{
    const __m256d a1 = _mm256_set1_pd(k.a1);
    return {_mm256_set1_pd(k.b0), _mm256_set1_pd(k.b1), _mm256_set1_pd(k.b2), a1, _mm256_set1_pd(k.a2),
            _mm256_mul_pd(a1, _mm256_setzero_pd())};
}

// Lanes where |y| < the smallest normal double (NaN is not).
LOUDNESS_BLOCKS_AVX2_TARGET inline __m256d quadBelowNormal(__m256d y) noexcept
{
    return _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), y), _mm256_set1_pd(std::numeric_limits<double>::min()),
                         _CMP_LT_OQ);
}

// The values of a section's state the quad loop keeps: the stored four
// (x[n-1], x[n-2], y[n-1], y[n-2], y flushed) and, so that the recursion
// does not wait for the flush, y[n-1] unflushed and where it was flushed.
constexpr std::size_t kQuadStateValues = 6;

// The two extra values from the stored state: the first step takes its
// product from the stored y[n-1] itself, as the scalar step does.
LOUDNESS_BLOCKS_AVX2_TARGET inline void quadStateLoaded(__m256d* state) noexcept
{
    state[4] = state[2];
    state[5] = _mm256_setzero_pd();
}

// a1 * y[n-1] with y[n-1] flushed is a1 * y[n-1] where it was not flushed
// and a1 * +0.0 where it was: the product is taken from the unflushed value
// and chosen by the mask, beside the flush rather than after it, to the
// same bits.
LOUDNESS_BLOCKS_AVX2_TARGET inline __m256d quadStep(const QuadSection& k, __m256d* state, __m256d v) noexcept
{
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k.b0, v), _mm256_mul_pd(k.b1, state[0])),
                                      _mm256_mul_pd(k.b2, state[1]));
    const __m256d a1y1 = _mm256_blendv_pd(_mm256_mul_pd(k.a1, state[4]), k.a1TimesZero, state[5]);
    const __m256d y = _mm256_sub_pd(_mm256_sub_pd(sum, a1y1), _mm256_mul_pd(k.a2, state[3]));
    const __m256d belowNormal = quadBelowNormal(y);
    state[1] = state[0];
    state[0] = v;
    state[3] = state[2];
    state[2] = _mm256_andnot_pd(belowNormal, y);
    state[4] = y;
    state[5] = belowNormal;
    return y;
}

// The sections in force, the shelf first.
template <bool kShelf, bool kRlb>
LOUDNESS_BLOCKS_AVX2_TARGET inline __m256d quadFilter(const QuadSection& shelf, const QuadSection& rlb,
                                                      __m256d* shelfState, __m256d* rlbState, __m256d v) noexcept
{
    if constexpr (kShelf)
        v = quadStep(shelf, shelfState, v);
    if constexpr (kRlb)
        v = quadStep(rlb, rlbState, v);
    return v;
}

// executions steps of kQuads quads of channels in one loop, channel
// lanes[4q + l] in lane l of quad q (a channel may fill several lanes, each
// with the same state: they compute the same values). kShelf, kRlb: whether
// that section is in force. States: 4 values per channel.
template <std::int32_t kQuads, bool kShelf, bool kRlb>
LOUDNESS_BLOCKS_AVX2_TARGET void kWeightingQuadsAvx2(const BiquadCoefficients& shelfCoefficients,
                                                     const BiquadCoefficients& rlbCoefficients, double* shelfStates,
                                                     double* rlbStates, const double* const* inputs,
                                                     double* const* outputs, const std::int32_t* lanes,
                                                     std::int32_t executions) noexcept
{
    constexpr std::int32_t kLanes = 4 * kQuads;
    constexpr std::size_t kValues = 4;
    const QuadSection shelf = quadSection(shelfCoefficients);
    const QuadSection rlb = quadSection(rlbCoefficients);
    __m256d shelfState[kQuads][kQuadStateValues];
    __m256d rlbState[kQuads][kQuadStateValues];
    const double* x[kLanes];
    double* y[kLanes];
    for (std::int32_t q = 0; q < kQuads; ++q)
    {
        const auto at = [&](std::int32_t l) { return static_cast<std::size_t>(lanes[4 * q + l]) * kValues; };
        for (std::size_t v = 0; v < kValues; ++v)
        {
            shelfState[q][v] = _mm256_setr_pd(shelfStates[at(0) + v], shelfStates[at(1) + v], shelfStates[at(2) + v],
                                              shelfStates[at(3) + v]);
            rlbState[q][v] =
                _mm256_setr_pd(rlbStates[at(0) + v], rlbStates[at(1) + v], rlbStates[at(2) + v], rlbStates[at(3) + v]);
        }
        quadStateLoaded(shelfState[q]);
        quadStateLoaded(rlbState[q]);
    }
    for (std::int32_t l = 0; l < kLanes; ++l)
    {
        x[l] = inputs[lanes[l]];
        y[l] = outputs[lanes[l]];
    }
    // Four executions at a time: each lane's four inputs are loaded at once
    // and turned into four frames of the quad's lanes, and back for the outputs.
    std::int32_t k = 0;
    for (; k + 4 <= executions; k += 4)
    {
        __m256d frames[kQuads][4];
        for (std::int32_t q = 0; q < kQuads; ++q)
        {
            __m256d in[4];
            for (std::int32_t l = 0; l < 4; ++l)
                in[l] = _mm256_loadu_pd(x[4 * q + l] + k);
            transpose4(in, frames[q]);
        }
        for (std::int32_t f = 0; f < 4; ++f)
            for (std::int32_t q = 0; q < kQuads; ++q)
                frames[q][f] = quadFilter<kShelf, kRlb>(shelf, rlb, shelfState[q], rlbState[q], frames[q][f]);
        for (std::int32_t q = 0; q < kQuads; ++q)
        {
            __m256d out[4];
            transpose4(frames[q], out);
            for (std::int32_t l = 3; l >= 0; --l)
                _mm256_storeu_pd(y[4 * q + l] + k, out[l]);
        }
    }
    for (; k < executions; ++k)
    {
        __m256d out[kQuads];
        for (std::int32_t q = 0; q < kQuads; ++q)
        {
            const __m256d v = _mm256_setr_pd(x[4 * q][k], x[4 * q + 1][k], x[4 * q + 2][k], x[4 * q + 3][k]);
            out[q] = quadFilter<kShelf, kRlb>(shelf, rlb, shelfState[q], rlbState[q], v);
        }
        for (std::int32_t q = 0; q < kQuads; ++q)
        {
            const __m128d low = _mm256_castpd256_pd128(out[q]);
            const __m128d high = _mm256_extractf128_pd(out[q], 1);
            _mm_storeh_pd(y[4 * q + 3] + k, high);
            _mm_storel_pd(y[4 * q + 2] + k, high);
            _mm_storeh_pd(y[4 * q + 1] + k, low);
            _mm_storel_pd(y[4 * q] + k, low);
        }
    }
    // The lowest lane last, so that a channel in several lanes keeps its first lane's state (the same values).
    for (std::int32_t q = 0; q < kQuads; ++q)
    {
        for (std::size_t v = 0; v < kValues; ++v)
        {
            alignas(32) double shelfLanes[4];
            alignas(32) double rlbLanes[4];
            _mm256_store_pd(shelfLanes, shelfState[q][v]);
            _mm256_store_pd(rlbLanes, rlbState[q][v]);
            for (std::int32_t l = 3; l >= 0; --l)
            {
                const std::size_t c = static_cast<std::size_t>(lanes[4 * q + l]) * kValues;
                shelfStates[c + v] = shelfLanes[l];
                rlbStates[c + v] = rlbLanes[l];
            }
        }
    }
}
#endif
} // namespace

SR7B382C00::SR7B382C00(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record), channelCount_(record.numInputs)
{
    if (record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;

    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kTypeParm, std::make_unique<DataParm>(kTypeParm, nullptr, DataParmElementBinding(),
                                                                 MakeDataParmFunctor(this, &SR7B382C00::onTypeChanged)));
    EnsureSampleRateParm();
    // The type callback waits for the sample rate and runs again after every change of it.
    parms.LinkCallbacks(DataParmFunctor<SR7B382C00>(this, &SR7B382C00::onTypeChanged),
                        DataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged));

    rlbState_.assign(static_cast<std::size_t>(channelCount_) * kStateValuesPerChannel, 0.0);
    shelfState_.assign(static_cast<std::size_t>(channelCount_) * kStateValuesPerChannel, 0.0);

    SetDataParm(kTypeParm, "RLB_PLUS_HIGH_SHELF");
}

void SR7B382C00::SampleRateChanged(const DataParm&, const SRDataObject&)
{
    computeCoefficients();
}

void SR7B382C00::Start()
{
    std::fill(rlbState_.begin(), rlbState_.end(), 0.0);
    std::fill(shelfState_.begin(), shelfState_.end(), 0.0);
}

void SR7B382C00::Execute() noexcept
{
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < channelCount_; ++c)
    {
        double* shelfState = shelfState_.data() + static_cast<std::size_t>(c) * kStateValuesPerChannel;
        double* rlbState = rlbState_.data() + static_cast<std::size_t>(c) * kStateValuesPerChannel;
        output[c] = filter(shelfState, rlbState, ReadInput(c));
    }
}

void SR7B382C00::onTypeChanged(const DataParm&, const SRDataObject& value)
{
    if (value.GetType() != SRDataTypeString || value.IsEmpty())
        throw kBadType;
    const std::string& text = value.Strings()[0];
    if (text == "RLB")
        filterType_ = kTypeRlb;
    else if (text == "HIGH_SHELF")
        filterType_ = kTypeHighShelf;
    else if (text == "RLB_PLUS_HIGH_SHELF")
        filterType_ = kTypeRlbPlusHighShelf;
    else
        throw kBadType;
    computeCoefficients();
}

void SR7B382C00::computeCoefficients()
{
    const double sampleRateHz = GetSampleRate();
    // Without a rate there is nothing to map to; the rate's own callback computes them later.
    if (!(sampleRateHz > 0.0))
        return;
    shelf_ = kWeightingShelfFor(sampleRateHz);
    rlb_ = kWeightingRlbFor(sampleRateHz);
    checkRestIsSteady();
}

void SR7B382C00::checkRestIsSteady() noexcept
{
    // One step of each section in use from rest, with the same code as every step.
    std::array<double, kStateValuesPerChannel> shelfState{};
    std::array<double, kStateValuesPerChannel> rlbState{};
    const double y = filter(shelfState.data(), rlbState.data(), 0.0);
    restIsSteady_ = isPositiveZero(y) && allPositiveZero(shelfState.data(), kStateValuesPerChannel) &&
                    allPositiveZero(rlbState.data(), kStateValuesPerChannel);
}

template <class Value>
inline Value SR7B382C00::runSection(const BiquadCoefficients& k, Value* state, Value v) noexcept
{
    const Value x1 = state[0];
    const Value x2 = state[1];
    const Value y1 = state[2];
    const Value y2 = state[3];
    const Value y = k.b0 * v + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
    state[1] = x1;
    state[0] = v;
    state[3] = y1;
    state[2] = flushBelowNormal(y);
    return y;
}

inline double SR7B382C00::filter(double* shelfState, double* rlbState, double x) const noexcept
{
    switch (filterType_)
    {
    case kTypeRlb:
        return runSection(rlb_, rlbState, x);
    case kTypeHighShelf:
        return runSection(shelf_, shelfState, x);
    default:
        return runSection(rlb_, rlbState, runSection(shelf_, shelfState, x));
    }
}

inline bool SR7B382C00::channelAtRest(std::int32_t c) const noexcept
{
    const std::size_t offset = static_cast<std::size_t>(c) * kStateValuesPerChannel;
    const bool shelfAtRest =
        filterType_ == kTypeRlb || allPositiveZero(shelfState_.data() + offset, kStateValuesPerChannel);
    const bool rlbAtRest =
        filterType_ == kTypeHighShelf || allPositiveZero(rlbState_.data() + offset, kStateValuesPerChannel);
    return shelfAtRest && rlbAtRest;
}

template <std::int32_t kPairs>
void SR7B382C00::filterPairs(const double* const* inputs, double* const* outputs, const std::int32_t* lanes,
                             std::int32_t executions) noexcept
{
    // Lane l of the run is channel lanes[l]; an odd channel out fills both
    // lanes of its pair with the same channel and the same state, so the two
    // lanes compute the same values and storing both is harmless.
    DoublePair shelf[kPairs][kStateValuesPerChannel];
    DoublePair rlb[kPairs][kStateValuesPerChannel];
    const double* x[2 * kPairs];
    double* y[2 * kPairs];
    for (std::int32_t p = 0; p < kPairs; ++p)
    {
        const std::size_t a = static_cast<std::size_t>(lanes[2 * p]) * kStateValuesPerChannel;
        const std::size_t b = static_cast<std::size_t>(lanes[2 * p + 1]) * kStateValuesPerChannel;
        for (std::size_t v = 0; v < kStateValuesPerChannel; ++v)
        {
            shelf[p][v] = makePair(shelfState_[a + v], shelfState_[b + v]);
            rlb[p][v] = makePair(rlbState_[a + v], rlbState_[b + v]);
        }
    }
    for (std::int32_t l = 0; l < 2 * kPairs; ++l)
    {
        x[l] = inputs[lanes[l]];
        y[l] = outputs[lanes[l]];
    }
    const auto step = [&](auto sections, std::int32_t k) {
        DoublePair out[kPairs];
        for (std::int32_t p = 0; p < kPairs; ++p)
            out[p] = sections(shelf[p], rlb[p], makePair(x[2 * p][k], x[2 * p + 1][k]));
        for (std::int32_t p = 0; p < kPairs; ++p)
        {
            y[2 * p + 1][k] = out[p][1];
            y[2 * p][k] = out[p][0];
        }
    };
    // The coefficients as locals: the output stores cannot change them, so
    // they stay in registers instead of being read again after every store.
    const BiquadCoefficients shelfCoefficients = shelf_;
    const BiquadCoefficients rlbCoefficients = rlb_;
    switch (filterType_)
    {
    case kTypeRlb:
        for (std::int32_t k = 0; k < executions; ++k)
            step([&](DoublePair*, DoublePair* r, DoublePair v) { return runSection(rlbCoefficients, r, v); }, k);
        break;
    case kTypeHighShelf:
        for (std::int32_t k = 0; k < executions; ++k)
            step([&](DoublePair* s, DoublePair*, DoublePair v) { return runSection(shelfCoefficients, s, v); }, k);
        break;
    default:
        for (std::int32_t k = 0; k < executions; ++k)
            step([&](DoublePair* s, DoublePair* r, DoublePair v) {
                return runSection(rlbCoefficients, r, runSection(shelfCoefficients, s, v));
            }, k);
        break;
    }
    // Lane 0 last, so that a doubled channel keeps its own lane's state (the same values).
    for (std::int32_t p = 0; p < kPairs; ++p)
    {
        for (std::int32_t lane = 1; lane >= 0; --lane)
        {
            const std::size_t c = static_cast<std::size_t>(lanes[2 * p + lane]) * kStateValuesPerChannel;
            for (std::size_t v = 0; v < kStateValuesPerChannel; ++v)
            {
                shelfState_[c + v] = shelf[p][v][lane];
                rlbState_[c + v] = rlb[p][v][lane];
            }
        }
    }
}

#if LOUDNESS_BLOCKS_AVX2_PATH
void SR7B382C00::quadFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                            const std::int32_t* moving, std::int32_t movingCount) noexcept
{
    // Up to two quads of channels in one loop, the last channel filling the
    // lanes left over.
    constexpr std::int32_t kMostLanes = 8;
    const BiquadCoefficients shelf = shelf_;
    const BiquadCoefficients rlb = rlb_;
    for (std::int32_t i = 0; i < movingCount; i += kMostLanes)
    {
        const std::int32_t channels = std::min(kMostLanes, movingCount - i);
        std::int32_t lanes[kMostLanes];
        for (std::int32_t l = 0; l < kMostLanes; ++l)
            lanes[l] = moving[i + std::min(l, channels - 1)];
        const auto run = [&]<std::int32_t kQuads>() {
            double* shelfStates = shelfState_.data();
            double* rlbStates = rlbState_.data();
            switch (filterType_)
            {
            case kTypeRlb:
                kWeightingQuadsAvx2<kQuads, false, true>(shelf, rlb, shelfStates, rlbStates, inputs, outputs, lanes,
                                                         executions);
                break;
            case kTypeHighShelf:
                kWeightingQuadsAvx2<kQuads, true, false>(shelf, rlb, shelfStates, rlbStates, inputs, outputs, lanes,
                                                         executions);
                break;
            default:
                kWeightingQuadsAvx2<kQuads, true, true>(shelf, rlb, shelfStates, rlbStates, inputs, outputs, lanes,
                                                        executions);
                break;
            }
        };
        if (channels <= 4)
            run.template operator()<1>();
        else
            run.template operator()<2>();
    }
}
#endif

void SR7B382C00::filterOne(const double* input, double* output, std::int32_t channel,
                           std::int32_t executions) noexcept
{
    const std::size_t at = static_cast<std::size_t>(channel) * kStateValuesPerChannel;
    double shelf[kStateValuesPerChannel];
    double rlb[kStateValuesPerChannel];
    std::copy_n(shelfState_.data() + at, kStateValuesPerChannel, shelf);
    std::copy_n(rlbState_.data() + at, kStateValuesPerChannel, rlb);
    switch (filterType_)
    {
    case kTypeRlb:
        for (std::int32_t k = 0; k < executions; ++k)
            output[k] = runSection(rlb_, rlb, input[k]);
        break;
    case kTypeHighShelf:
        for (std::int32_t k = 0; k < executions; ++k)
            output[k] = runSection(shelf_, shelf, input[k]);
        break;
    default:
        for (std::int32_t k = 0; k < executions; ++k)
            output[k] = runSection(rlb_, rlb, runSection(shelf_, shelf, input[k]));
        break;
    }
    std::copy_n(shelf, kStateValuesPerChannel, shelfState_.data() + at);
    std::copy_n(rlb, kStateValuesPerChannel, rlbState_.data() + at);
}

void SR7B382C00::pairFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                            const std::int32_t* moving, std::int32_t movingCount) noexcept
{
    // Up to three pairs in one loop, the last channel filling the lane left over.
    constexpr std::int32_t kMostLanes = 6;
    for (std::int32_t i = 0; i < movingCount; i += kMostLanes)
    {
        const std::int32_t channels = std::min(kMostLanes, movingCount - i);
        std::int32_t lanes[kMostLanes];
        for (std::int32_t l = 0; l < kMostLanes; ++l)
            lanes[l] = moving[i + std::min(l, channels - 1)];
        switch ((channels + 1) / 2)
        {
        case 1:
            filterPairs<1>(inputs, outputs, lanes, executions);
            break;
        case 2:
            filterPairs<2>(inputs, outputs, lanes, executions);
            break;
        default:
            filterPairs<3>(inputs, outputs, lanes, executions);
            break;
        }
    }
}

void SR7B382C00::ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept
{
    ExecuteFrames(inputs, outputs, executions, 0);
}

SilentChannels SR7B382C00::ExecuteFrames(const double* const* inputs, double* const* outputs,
                                         std::int32_t executions, SilentChannels silentInputs) noexcept
{
    // Channels at rest with silent input output +0.0. A lone moving channel
    // runs on its own; more run side by side in the lanes of vector
    // registers, several registers in one loop, so that their recursions,
    // which do not depend on each other, overlap in the processor. Every
    // state stays in registers for the whole run.
    std::int32_t moving[kMaxChannels];
    const auto atRest = [this](std::int32_t c) { return restIsSteady_ && channelAtRest(c); };
    SilentChannels skipped = 0;
    const std::int32_t movingCount =
        passOverSilentChannels(channelCount_, inputs, outputs, executions, atRest, moving, silentInputs, &skipped);
    if (movingCount == 1)
        filterOne(inputs[moving[0]], outputs[moving[0]], moving[0], executions);
#if LOUDNESS_BLOCKS_AVX2_PATH
    else if (blockVectorPath() == BlockVectorPath::Avx2)
        quadFrames(inputs, outputs, executions, moving, movingCount);
#endif
    else
        pairFrames(inputs, outputs, executions, moving, movingCount);
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < channelCount_; ++c)
        output[c] = isSilent(skipped, c) ? 0.0 : outputs[c][executions - 1];
    return skipped;
}
