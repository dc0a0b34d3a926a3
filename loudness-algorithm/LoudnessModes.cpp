#include "LoudnessModes.h"

#include "DecimatorLowPassTaps.h"
#include "LoudnessVariants.h"
#include "SRDataObject.h"
#include "ValueStreamWriter.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// The sample counts that follow the rate of the loudness path: 44100 or
// 48000 executions per second (at 88.2 and 96 kHz after the decimator).
struct PathCounts
{
    double shortTermStep;    // 1/20 s: the 3 s window's output step
    double momentaryStep;    // 1/60 s: the 0.4 s window's output step
    double momentaryWindow;  // 0.4 s
    double shortTermWindow;  // 3 s
    double longWindowLimit;  // 480 s, the longest window the engine may set
    double shortWindowLimit; // 10 s
};

constexpr PathCounts kCounts44100{2205.0, 735.0, 17640.0, 132300.0, 21168000.0, 441000.0};
constexpr PathCounts kCounts48000{2400.0, 800.0, 19200.0, 144000.0, 23040000.0, 480000.0};

// 10 log10 x - 0.697 as (log2 x - 0.697 / (10 log10 2)) x 10 log10 2.
constexpr double kLoudnessPostOffset = -0.2315383882136492;
constexpr double kLoudnessScale = 3.010299956639812;

// A mode's settings, each encoded as a value byte stream as it is added.
class ModeBuilder
{
public:
    void number(const char* block, const char* parameter, double value)
    {
        add(block, parameter, SRDataObject(value));
    }

    void text(const char* block, const char* parameter, const char* value)
    {
        add(block, parameter, SRDataObject(value));
    }

    // A one-dimensional list; the empty list has the one dimension 0.
    void list(const char* block, const char* parameter, const std::vector<double>& values)
    {
        SRDataObject value(static_cast<std::uint64_t>(values.size()), SRDataTypeDouble);
        for (std::size_t i = 0; i < values.size(); ++i)
            value.Doubles()[i] = values[i];
        add(block, parameter, value);
    }

    // An identity matrix [size, size].
    void identity(const char* block, const char* parameter, std::int64_t size)
    {
        SRDataObject value(SRDataObject::Dimensions{size, size}, SRDataTypeDouble);
        for (std::int64_t i = 0; i < size; ++i)
            value.Doubles()[i * size + i] = 1.0;
        add(block, parameter, value);
    }

    struct Setting
    {
        const char* block;
        const char* parameter;
        std::vector<unsigned char> stream;
    };
    std::vector<Setting> settings;

private:
    void add(const char* block, const char* parameter, const SRDataObject& value)
    {
        Setting setting{block, parameter, {}};
        AppendValueStream(value, setting.stream);
        settings.push_back(std::move(setting));
    }
};

struct Delay
{
    const char* block;
    double seconds;
};

// The settings of one gating chain, in the order they are applied: both
// delays starting from -120, the absolute gates at -70 dB on power levels
// (mode -2), and the operator that accepts a value only when both gates pass.
void gatingChain(ModeBuilder& m, const Delay& valueDelay, const Delay& gateDelay, const char* gate,
                 const char* delayedGate, const char* accept)
{
    for (const Delay& delay : {valueDelay, gateDelay})
    {
        m.number(delay.block, "68E278CD", delay.seconds);
        m.number(delay.block, "C550D5B7", -120.0);
    }
    for (const char* levelGate : {gate, delayedGate})
    {
        m.number(levelGate, "145FB0C2", -2.0);
        m.number(levelGate, "63A8E4AE", -70.0);
    }
    m.text(accept, "37F8E895", "Logical");
}

// The 87 settings in the order they are applied; a window's time resolution
// comes before its length, which is checked against it.
void describeMode(ModeBuilder& m, const PathCounts& counts, bool decimateByTwo)
{
    // Output steps of the integrators.
    m.number("FB302B54", "A000DE47", counts.shortTermStep);
    m.number("88722A4B", "A000DE47", counts.momentaryStep);
    m.number("79668E51", "A000DE47", 15.0);
    m.number("F6DF053C", "A000DE47", 1.0);
    // Decimator combination and phase.
    m.text("3E2CB924", "37F8E895", "Normal");
    m.number("3E2CB924", "5DBDE7C6", 0.0);
    // K-weighting, then squaring of the five channels.
    m.text("45333ECD", "45333ECD", "RLB_PLUS_HIGH_SHELF");
    m.list("CA4F6D9F", "18DB4931", {0.0, 0.0, 0.0, 0.0, 0.0});
    m.text("CA4F6D9F", "1EE73345", "X^2");
    m.list("CA4F6D9F", "6A4C7B34", {0.0, 0.0, 0.0, 0.0, 0.0});
    m.list("CA4F6D9F", "AE438A65", {1.0, 1.0, 1.0, 1.0, 1.0});
    m.list("CA4F6D9F", "7D3D5A0D", {1.0, 1.0, 1.0, 1.0, 1.0});
    // Channel weights of L, R, C, Ls, Rs.
    m.list("AB19BEE7", "FF9F44F9", {1.0, 1.0, 1.0, 1.41, 1.41});
    // Momentary (0.4 s) and short-term (3 s) plain means.
    m.number("88722A4B", "01BE60D4", 0.0);
    m.number("88722A4B", "F26B1A06", 1.0);
    m.number("88722A4B", "41195FAF", counts.momentaryWindow);
    m.number("FB302B54", "01BE60D4", 0.0);
    m.number("FB302B54", "F26B1A06", 1.0);
    m.number("FB302B54", "41195FAF", counts.shortTermWindow);
    // Mean power to loudness: 10 log10 x - 0.697 on both channels.
    m.list("11094181", "18DB4931", {0.0, 0.0});
    m.text("11094181", "1EE73345", "LOG2");
    m.list("11094181", "6A4C7B34", {kLoudnessPostOffset, kLoudnessPostOffset});
    m.list("11094181", "AE438A65", {kLoudnessScale, kLoudnessScale});
    m.identity("11094181", "7D3D5A0D", 2);
    // The constant 1.0 the gating operators need.
    m.text("697A8C7B", "B6746EEA", "repeat");
    m.list("697A8C7B", "D62F6EEB", {1.0});
    // Momentary gating: the value 0.2 s late, gated now and 0.4 s late.
    gatingChain(m, {"73827E20", 0.2}, {"342204F0", 0.4}, "E3110368", "A4B179B8", "247DD7E9");
    // Integrated-loudness histogram: -120 to 15 dB in 0.05 dB bins, relative gate -10.
    m.number("2C4E5490", "89EA468F", 15.0);
    m.number("2C4E5490", "1A833C24", 0.05);
    m.number("2C4E5490", "C526AA5D", 15.0);
    m.number("2C4E5490", "F92B9504", -120.0);
    m.number("2C4E5490", "DAC187B0", 0.0);
    m.list("2C4E5490", "31B1CB9D", {});
    m.list("2C4E5490", "47159343", {-10.0});
    m.number("2C4E5490", "B17DEC3D", 1.0);
    m.number("2C4E5490", "D23CC6DA", 0.0);
    m.number("2C4E5490", "4C06F273", 0.0);
    // Short-term gating: the value 1.5 s late, gated now and 3 s late.
    gatingChain(m, {"64F89A6D", 1.5}, {"2358E0BD", 3.0}, "F46BE725", "B3CB9DF5", "330733A4");
    // Loudness-range histogram: -119.95 to 15.05 dB in 0.1 dB bins,
    // percentiles 10 and 95 above the relative threshold -20.
    m.number("3B34B0DD", "89EA468F", 15.0);
    m.number("3B34B0DD", "1A833C24", 0.1);
    m.number("3B34B0DD", "C526AA5D", 15.05);
    m.number("3B34B0DD", "F92B9504", -119.95);
    m.number("3B34B0DD", "DAC187B0", 0.0);
    m.list("3B34B0DD", "EE4D3EAE", {-20.0});
    m.list("3B34B0DD", "31B1CB9D", {10.0, 95.0});
    m.list("3B34B0DD", "47159343", {-100.0});
    m.number("3B34B0DD", "B17DEC3D", 1.0);
    m.number("3B34B0DD", "D23CC6DA", 0.0);
    m.number("3B34B0DD", "4C06F273", 0.0);
    // The long window (3 s, up to 480 s), the decimator's filter, the short
    // window (0.4 s, up to 10 s) and the decimation factor.
    m.number("79668E51", "01BE60D4", counts.longWindowLimit);
    m.number("79668E51", "F26B1A06", 1.0);
    if (decimateByTwo)
    {
        const std::array<double, 79>& taps = DecimatorLowPassTaps();
        m.list("3E2CB924", "39B54326", std::vector<double>(taps.begin(), taps.end()));
    }
    else
    {
        m.list("3E2CB924", "39B54326", {1.0});
    }
    m.number("79668E51", "41195FAF", counts.shortTermWindow);
    m.number("F6DF053C", "01BE60D4", counts.shortWindowLimit);
    m.number("F6DF053C", "F26B1A06", 1.0);
    m.number("3E2CB924", "B3DDD87A", decimateByTwo ? 2.0 : 1.0);
    m.number("F6DF053C", "41195FAF", counts.momentaryWindow);
    // Running maximum of the short window; both windows as 10 log10(x + 1e-15) - 0.6881.
    m.text("6F6FCE9E", "6252FDFF", "global");
    m.text("6F6FCE9E", "2CECF817", "max");
    m.number("5B9EA9F8", "6AD4907C", 0.0);
    m.number("5B9EA9F8", "5EA6CFE6", -0.6881);
    m.number("5B9EA9F8", "FE8FBE7E", 10.0);
    // True peak: four direct-form allpass sections per channel, one peak per channel.
    m.text("8E2F76E0", "58959578", "None");
    m.number("8E2F76E0", "0A1C7D3E", 1.0);
    m.text("8E2F76E0", "59F53F56", "Allpass4");
    m.number("8E2F76E0", "09F17B40", 0.0);
    // Channel levels by 20 log10 and their running maximum.
    m.number("91683140", "6AD4907C", 0.0);
    m.number("91683140", "FE8FBE7E", 20.0);
    m.text("509507E0", "6252FDFF", "global");
    m.text("509507E0", "2CECF817", "max");
    // Initial outputs: -120 for outputs 0 to 15, 0 for output 16.
    std::vector<double> initialOutputs(17, -120.0);
    initialOutputs.back() = 0.0;
    m.list("825B9222", "E28E4FAB", initialOutputs);
}

// One mode as constant data: the streams and the entries that point into them.
class StoredMode
{
public:
    StoredMode(const PathCounts& counts, bool decimateByTwo)
    {
        ModeBuilder builder;
        describeMode(builder, counts, decimateByTwo);
        settings_ = std::move(builder.settings);
        // Entries are made once every stream has its final place.
        entries_.reserve(settings_.size());
        for (const ModeBuilder::Setting& setting : settings_)
        {
            entries_.push_back(
                {setting.block, setting.parameter, static_cast<int>(setting.stream.size()), setting.stream.data()});
        }
        record_ = {static_cast<int>(entries_.size()), entries_.data(), 0, nullptr};
    }
    StoredMode(const StoredMode&) = delete;
    StoredMode& operator=(const StoredMode&) = delete;

    const ModeRecord& Record() const { return record_; }

private:
    std::vector<ModeBuilder::Setting> settings_;
    std::vector<ModeSettingEntry> entries_;
    ModeRecord record_{};
};
} // namespace

const ModeRecord& LoudnessModeRecord(std::size_t variantIndex)
{
    // In the order of kLoudnessVariants: 44.1, 48, 88.2, 96 kHz.
    static const StoredMode modes[] = {{kCounts44100, false},
                                       {kCounts48000, false},
                                       {kCounts44100, true},
                                       {kCounts48000, true}};
    static_assert(std::size(modes) == kLoudnessVariants.size());
    if (variantIndex >= std::size(modes))
        throw std::out_of_range("There are four loudness modes.");
    return modes[variantIndex].Record();
}

std::unique_ptr<ModeTable> MakeLoudnessModeTable()
{
    auto table = std::make_unique<ModeTable>();
    for (std::size_t i = 0; i < kLoudnessVariants.size(); ++i)
        table->Add(kLoudnessVariants[i].modeName, &LoudnessModeRecord(i));
    return table;
}
