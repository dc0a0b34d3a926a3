#include "TruePeakInterpolatorBlock.h"

#include "BlockVectorPath.h"
#include "DataParmFunctor.h"
#include "DoublePair.h"
#include "ParameterValues.h"
#include "PositiveZero.h"
#include "Transpose4.h"

#include <algorithm>
#include <cmath>
#include <string>

#if LOUDNESS_BLOCKS_AVX2_PATH
#include <immintrin.h>
#endif

namespace
{
constexpr const char* kClassId = "4409F856";
constexpr const char* kEnableParm = "0A1C7D3E";
constexpr const char* kTypeParm = "59F53F56";
constexpr const char* kCombinationParm = "58959578";
constexpr const char* kStructureParm = "09F17B40";
constexpr const char* kBadType = "3C127646";
constexpr const char* kBadCombination = "861AF8FF";

constexpr double kDataTypeNumber = 2.0;

constexpr std::int32_t kCombinationMaximum = 1;

// Each cut-off is formed as fs * 0.45 * 0.85 * ... left to right in the
// design, so the table holds the factors, not their products.
struct AllpassFactors
{
    const char* name;
    std::int32_t sectionCount;
    double first;    // fraction of fs of section 0
    double step;     // each further section: the previous times step (0: see second)
    double second;   // fraction of fs of section 1 when step is 0
};

constexpr AllpassFactors kAllpassTypes[] = {
    {"Allpass1", 1, 0.45, 0.85, 0.0},
    {"Allpass2", 2, 0.45, 0.85, 0.0},
    {"Allpass4", 4, 0.45, 0.85, 0.0},
    {"Allpass1_optim", 1, 0.288, 0.0, 0.0},
    {"Allpass2_optim", 2, 0.423, 0.0, 0.279},
};

// The allpass (1 - s) / (1 + s) as the prototype (a + b s) / (c + d s).
constexpr double kAllpassA = 1.0;
constexpr double kAllpassB = -1.0;
constexpr double kAllpassC = 1.0;
constexpr double kAllpassD = 1.0;

#if LOUDNESS_BLOCKS_AVX2_PATH
// The peaks of kChannels channels over a run, with each channel's four allpass
// sections side by side in the lanes of one register: lane k steps section k
// with the operations peakOf applies to it, in its order and unfused
// (kDirect: b1 x[n-1] + b0 x - a1 y[n-1], else the one-multiplier form).
// peakOf then takes p = |x| and, section by section, p = |y| where p < |y|:
// a NaN |x| stays, a NaN |y| is passed over, so its peak is |x| where x is
// NaN, else the largest of |x| and the |y| that are not NaN. maxpd(|y|, |x|)
// gives that per lane (its second operand where either is NaN), and the
// largest of the four lanes, all NaN-free or all the same |x|, is then the
// same in any order: every value is a magnitude, so no two equal ones differ
// in their bits.
template <bool kDirect, std::int32_t kChannels>
LOUDNESS_BLOCKS_AVX2_TARGET void fourSectionPeaksAvx2(const double* b0, const double* b1, const double* a1,
                                                      const double* const* inputs, double* const* peaks,
                                                      std::int32_t executions, double* const* previous,
                                                      double* const* states) noexcept
{
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d vb0 = _mm256_loadu_pd(b0);
    const __m256d vb1 = _mm256_loadu_pd(b1);
    const __m256d va1 = _mm256_loadu_pd(a1);
    const __m256d negativeB0 = _mm256_xor_pd(vb0, signBit);
    __m256d before[kChannels];
    __m256d state[kChannels];
    for (std::int32_t ch = 0; ch < kChannels; ++ch)
    {
        before[ch] = _mm256_set1_pd(*previous[ch]);
        state[ch] = _mm256_loadu_pd(states[ch]);
    }
    // One execution of a channel: the lanes' magnitudes to compare.
    const auto step = [&](std::int32_t ch, std::int32_t k) LOUDNESS_BLOCKS_AVX2_TARGET {
        const __m256d x = _mm256_broadcast_sd(inputs[ch] + k);
        const __m256d y = kDirect ? _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(vb1, before[ch]), _mm256_mul_pd(vb0, x)),
                                                  _mm256_mul_pd(va1, state[ch]))
                                  : _mm256_sub_pd(_mm256_mul_pd(_mm256_add_pd(x, state[ch]), negativeB0), before[ch]);
        state[ch] = y;
        before[ch] = x;
        return _mm256_max_pd(_mm256_andnot_pd(signBit, y), _mm256_andnot_pd(signBit, x));
    };
    std::int32_t k = 0;
    // Four executions at a time, the channels' steps overlapping, each one's
    // state waiting on its last: each channel's four lanes of four executions
    // are turned over, so that three comparisons give its four peaks.
    for (; k + 4 <= executions; k += 4)
    {
        __m256d largest[kChannels][4];
        for (std::int32_t f = 0; f < 4; ++f)
            for (std::int32_t ch = 0; ch < kChannels; ++ch)
                largest[ch][f] = step(ch, k + f);
        for (std::int32_t ch = 0; ch < kChannels; ++ch)
        {
            __m256d lanes[4];
            transpose4(largest[ch], lanes);
            _mm256_storeu_pd(peaks[ch] + k,
                             _mm256_max_pd(_mm256_max_pd(lanes[0], lanes[1]), _mm256_max_pd(lanes[2], lanes[3])));
        }
    }
    for (; k < executions; ++k)
    {
        for (std::int32_t ch = 0; ch < kChannels; ++ch)
        {
            const __m256d largest = step(ch, k);
            __m128d pair = _mm_max_pd(_mm256_castpd256_pd128(largest), _mm256_extractf128_pd(largest, 1));
            pair = _mm_max_sd(pair, _mm_unpackhi_pd(pair, pair));
            peaks[ch][k] = _mm_cvtsd_f64(pair);
        }
    }
    for (std::int32_t ch = 0; ch < kChannels; ++ch)
    {
        *previous[ch] = _mm256_cvtsd_f64(before[ch]);
        _mm256_storeu_pd(states[ch], state[ch]);
    }
}

template <std::int32_t kChannels>
void fourSectionPeaks(bool direct, const double* b0, const double* b1, const double* a1, const double* const* inputs,
                      double* const* peaks, std::int32_t executions, double* const* previous,
                      double* const* states) noexcept
{
    if (direct)
        fourSectionPeaksAvx2<true, kChannels>(b0, b1, a1, inputs, peaks, executions, previous, states);
    else
        fourSectionPeaksAvx2<false, kChannels>(b0, b1, a1, inputs, peaks, executions, previous, states);
}
#endif
} // namespace

SRE803A900::SRE803A900(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record), fir_(record.numInputs),
      inputCount_(record.numInputs), outputCount_(record.numOutputs)
{
    DataParmRegistry& parms = GetDataParmRegistry();
    auto design = [this] { return MakeDataParmFunctor(this, &SRE803A900::onDesignChanged); };
    parms.RegisterDataParm(kEnableParm,
                           std::make_unique<DataParm>(kEnableParm, nullptr, DataParmElementBinding(&enable_), design()));
    SetParmProperty(kEnableParm, "DataType", kDataTypeNumber);
    EnsureSampleRateParm();
    parms.RegisterDataParm(kTypeParm,
                           std::make_unique<DataParm>(kTypeParm, &interpolatorType_, DataParmElementBinding(), design()));
    parms.RegisterDataParm(kCombinationParm,
                           std::make_unique<DataParm>(kCombinationParm, &combination_, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SRE803A900::onCombinationChanged)));
    parms.RegisterDataParm(kStructureParm, std::make_unique<DataParm>(kStructureParm, nullptr,
                                                                      DataParmElementBinding(&structure_), design()));
    SetParmProperty(kStructureParm, "DataType", kDataTypeNumber);
    // The design needs the sample rate, and runs again after every change of it.
    parms.LinkCallbacks(*design(), DataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged));
    SetParmProperties(kEnableParm, 0.0, 1.0, 1.0, "lin", "");
    SetParmProperties(kStructureParm, 0.0, 1.0, 1.0, "lin", "");

    SetDataParm(kTypeParm, "Allpass4");
    SetDataParm(kCombinationParm, "None");
}

const char* SRE803A900::GetNotReadyReason()
{
    if (combinationMode_ == kCombinationNone && inputCount_ != outputCount_)
        return "The number of input and output channels must be equal for COMB_NONE.";
    return nullptr;
}

void SRE803A900::Start()
{
    for (std::int32_t c = 0; c < inputCount_; ++c)
    {
        previousInputs_[static_cast<std::size_t>(c)] = 0.0;
        std::fill_n(sectionStates_[static_cast<std::size_t>(c)].begin(), sectionCount_, 0.0);
    }
    TruePeakFirReset(fir_);
}

void SRE803A900::Execute() noexcept
{
    std::array<double, kMaxChannels> inputs{};
    std::array<double, kMaxChannels> peaks{};
    const Sections sections = sectionsInForce();
    double overall = 0.0;
    for (std::int32_t c = 0; c < inputCount_; ++c)
    {
        const auto ch = static_cast<std::size_t>(c);
        const double x = ReadInput(c);
        const double p = peakOf(sections, x, previousInputs_[ch], sectionStates_[ch].data());
        inputs[ch] = x;
        peaks[ch] = p;
        overall = std::max(overall, p);
    }
    if (processingMode_ == kModeFir)
        overall = TruePeakFirStep(fir_, inputs.data(), peaks.data());
    writePeaks(peaks.data(), overall);
}

void SRE803A900::checkRestIsSteady() noexcept
{
    restIsSteady_ = false;
    if (processingMode_ != kModeDirect && processingMode_ != kModeOneMultiplier)
        return;
    // One step from rest, with the same code as every step; the peak, the
    // largest of +0.0 and the sections' magnitudes, is then +0.0 too.
    double previous = 0.0;
    std::array<double, kMaxSections> states{};
    peakOf(sectionsInForce(), 0.0, previous, states.data());
    restIsSteady_ = isPositiveZero(previous) && allPositiveZero(states.data(), sectionCount_);
}

void SRE803A900::onDesignChanged(const DataParm&, const SRDataObject&)
{
    // Runs once per design parameter of a change: it reads all three from their bindings.
    // A value that is not a number counts as the parameter's default, 1.
    const double enable = enable_ != nullptr ? *enable_ : 1.0;
    if (enable == 0.0)
    {
        processingMode_ = kModeOff;
        restIsSteady_ = false;
        return;
    }
    const std::string* type = firstText(interpolatorType_);
    if (type == nullptr)
        throw kBadType;
    const double structure = structure_ != nullptr ? *structure_ : 1.0;
    const std::int32_t allpassMode = structure != 0.0 ? kModeOneMultiplier : kModeDirect;
    for (const AllpassFactors& allpass : kAllpassTypes)
    {
        if (*type != allpass.name)
            continue;
        const double fs = GetSampleRate();
        const double period = 1.0 / fs;
        double fc = fs * allpass.first;
        for (std::int32_t k = 0; k < allpass.sectionCount; ++k)
        {
            SetFirstOrderCoefficients(coefficientSets_[static_cast<std::size_t>(k)], kAllpassA, kAllpassB, kAllpassC,
                                      kAllpassD, fc, period);
            fc = allpass.step != 0.0 ? fc * allpass.step : fs * allpass.second;
        }
        processingMode_ = allpassMode;
        sectionCount_ = allpass.sectionCount;
        checkRestIsSteady();
        return;
    }
    if (*type != "FIR_BK")
        throw kBadType;
    processingMode_ = kModeFir;
    sectionCount_ = 0;
    restIsSteady_ = false;
}

void SRE803A900::onCombinationChanged(const DataParm&, const SRDataObject& value)
{
    const std::string* text = firstText(&value);
    if (text != nullptr && *text == "None")
        combinationMode_ = kCombinationNone;
    else if (text != nullptr && *text == "Maximum")
        combinationMode_ = kCombinationMaximum;
    else
        throw kBadCombination;
}

inline SRE803A900::Sections SRE803A900::sectionsInForce() const noexcept
{
    Sections sections{processingMode_, sectionCount_, {}, {}, {}};
    for (std::int32_t k = 0; k < sectionCount_; ++k)
    {
        const FirstOrderCoefficientSet& set = coefficientSets_[static_cast<std::size_t>(k)];
        sections.b0[k] = set.b0.GetValue();
        sections.b1[k] = set.b1.GetValue();
        sections.a1[k] = set.a1.GetValue();
    }
    return sections;
}

template <class Value>
inline Value SRE803A900::peakOf(const Sections& sections, Value x, Value& previous, Value* states) noexcept
{
    Value p = absolute(x);
    if (sections.mode == kModeDirect || sections.mode == kModeOneMultiplier)
    {
        for (std::int32_t k = 0; k < sections.count; ++k)
        {
            const Value y = sections.mode == kModeDirect
                                ? (sections.b1[k] * previous + sections.b0[k] * x) - sections.a1[k] * states[k]
                                : (x + states[k]) * -sections.b0[k] - previous;
            states[k] = y;
            p = larger(p, absolute(y));
        }
        previous = x;
    }
    return p;
}

inline bool SRE803A900::channelAtRest(std::int32_t c) const noexcept
{
    const auto ch = static_cast<std::size_t>(c);
    return isPositiveZero(previousInputs_[ch]) && allPositiveZero(sectionStates_[ch].data(), sectionCount_);
}

inline void SRE803A900::writePeaks(const double* peaks, double overall) noexcept
{
    double* outputs = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < outputCount_; ++c)
        outputs[c] = combinationMode_ == kCombinationNone ? peaks[c] : overall;
}

void SRE803A900::ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept
{
    // Channels at rest with silent input have peak +0.0; the others are
    // computed two at a time, each pair's state in registers for the whole run.
    const Sections sections = sectionsInForce();
    std::int32_t moving[kMaxChannels];
    const auto atRest = [this](std::int32_t c) { return restIsSteady_ && channelAtRest(c); };
    const std::int32_t movingCount = passOverSilentChannels(inputCount_, inputs, outputs, executions, atRest, moving);
#if LOUDNESS_BLOCKS_AVX2_PATH
    // (Turned off, the block keeps its last design's sections, which take no part.)
    const bool allpass = sections.mode == kModeDirect || sections.mode == kModeOneMultiplier;
    if (allpass && sections.count == kMaxSections && blockVectorPath() == BlockVectorPath::Avx2)
    {
        fourSectionFrames(sections, inputs, outputs, executions, moving, movingCount);
        return;
    }
#endif
    std::int32_t i = 0;
    for (; i + 1 < movingCount; i += 2)
    {
        const auto a = static_cast<std::size_t>(moving[i]);
        const auto b = static_cast<std::size_t>(moving[i + 1]);
        DoublePair previous = makePair(previousInputs_[a], previousInputs_[b]);
        DoublePair states[kMaxSections];
        for (std::int32_t k = 0; k < kMaxSections; ++k)
            states[k] = makePair(sectionStates_[a][k], sectionStates_[b][k]);
        const double* xa = inputs[a];
        const double* xb = inputs[b];
        double* pa = outputs[a];
        double* pb = outputs[b];
        for (std::int32_t k = 0; k < executions; ++k)
        {
            const DoublePair p = peakOf(sections, makePair(xa[k], xb[k]), previous, states);
            pa[k] = p[0];
            pb[k] = p[1];
        }
        previousInputs_[a] = previous[0];
        previousInputs_[b] = previous[1];
        for (std::int32_t k = 0; k < kMaxSections; ++k)
        {
            sectionStates_[a][k] = states[k][0];
            sectionStates_[b][k] = states[k][1];
        }
    }
    if (i < movingCount)
    {
        const auto a = static_cast<std::size_t>(moving[i]);
        double previous = previousInputs_[a];
        std::array<double, kMaxSections> states = sectionStates_[a];
        const double* x = inputs[a];
        double* peaks = outputs[a];
        for (std::int32_t k = 0; k < executions; ++k)
            peaks[k] = peakOf(sections, x[k], previous, states.data());
        previousInputs_[a] = previous;
        sectionStates_[a] = states;
    }
    writeLastPeaks(outputs, executions);
}

void SRE803A900::writeLastPeaks(double* const* outputs, std::int32_t executions) noexcept
{
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < inputCount_; ++c)
        output[c] = outputs[c][executions - 1];
}

#if LOUDNESS_BLOCKS_AVX2_PATH
void SRE803A900::fourSectionFrames(const Sections& sections, const double* const* inputs, double* const* outputs,
                                   std::int32_t executions, const std::int32_t* moving,
                                   std::int32_t movingCount) noexcept
{
    // Up to six channels in one loop, so that their steps overlap.
    constexpr std::int32_t kMostTogether = 6;
    const bool direct = sections.mode == kModeDirect;
    for (std::int32_t i = 0; i < movingCount;)
    {
        const std::int32_t together = std::min(kMostTogether, movingCount - i);
        const double* in[kMostTogether];
        double* out[kMostTogether];
        double* previous[kMostTogether];
        double* states[kMostTogether];
        for (std::int32_t m = 0; m < together; ++m)
        {
            const auto c = static_cast<std::size_t>(moving[i + m]);
            in[m] = inputs[c];
            out[m] = outputs[c];
            previous[m] = &previousInputs_[c];
            states[m] = sectionStates_[c].data();
        }
        const auto run = [&]<std::int32_t kChannels>() {
            fourSectionPeaks<kChannels>(direct, sections.b0, sections.b1, sections.a1, in, out, executions, previous,
                                        states);
        };
        switch (together)
        {
        case 1:
            run.template operator()<1>();
            break;
        case 2:
            run.template operator()<2>();
            break;
        case 3:
            run.template operator()<3>();
            break;
        case 4:
            run.template operator()<4>();
            break;
        case 5:
            run.template operator()<5>();
            break;
        default:
            run.template operator()<6>();
            break;
        }
        i += together;
    }
    writeLastPeaks(outputs, executions);
}
#endif
