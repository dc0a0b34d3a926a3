// Word positions of the two records that cross the library boundary as plain 32-bit words: the
// plug-in writes LoudnessProcSettings word by word, and MivoHost reads LoudnessSummary as 19 floats.
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

enum class WordType { Float, Int32, UInt32 };

template <class T>
constexpr WordType wordTypeOf()
{
    static_assert(sizeof(T) == 4, "every word of the records is 32 bits");
    if constexpr (std::is_same_v<T, float>)
        return WordType::Float;
    else if constexpr (std::is_same_v<T, int32_t>)
        return WordType::Int32;
    else
        return WordType::UInt32;
}

struct WordCase {
    std::string name;
    std::size_t offsetBytes; // where the member lies
    WordType type;           // what the member is
    int word;                // where the other side reads or writes it
    WordType expectedType;
};

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << c.name;
}

#define SETTINGS_WORD(member, word, type) \
    WordCase{#member, offsetof(LoudnessProcSettings, member), \
             wordTypeOf<std::remove_cvref_t<decltype(LoudnessProcSettings::member)>>(), word, WordType::type}
#define SUMMARY_WORD(name, member, word, type) \
    WordCase{name, offsetof(LoudnessSummary, member), \
             wordTypeOf<std::remove_cvref_t<decltype(std::declval<LoudnessSummary&>().member)>>(), word, WordType::type}

class RecordWordTest : public ::testing::TestWithParam<WordCase> {
};

TEST_P(RecordWordTest, MemberSitsAtItsWordWithItsType)
{
    EXPECT_EQ(GetParam().offsetBytes, static_cast<std::size_t>(GetParam().word) * 4);
    EXPECT_EQ(GetParam().type, GetParam().expectedType);
}

// The caller's word table: 0 target, 1 -5.0, 2 threshold, 3 profile (int), 4 and 5 ints, 6 -3.0,
// 7 unused, 8 18.0, 9 short-term ceiling, 10 maximum boost, 11 maximum reduction, 12 ceiling again.
INSTANTIATE_TEST_SUITE_P(Settings, RecordWordTest,
                         ::testing::Values(SETTINGS_WORD(targetLoudnessLufs, 0, Float),
                                           SETTINGS_WORD(fixedWord1, 1, Float),
                                           SETTINGS_WORD(truePeakThresholdDbtp, 2, Float),
                                           SETTINGS_WORD(limiterProfile, 3, Int32),
                                           SETTINGS_WORD(fixedWord4, 4, Int32),
                                           SETTINGS_WORD(fixedWord5, 5, Int32),
                                           SETTINGS_WORD(fixedWord6, 6, Float),
                                           SETTINGS_WORD(unusedWord7, 7, Int32),
                                           SETTINGS_WORD(fixedWord8, 8, Float),
                                           SETTINGS_WORD(shortTermMaxLufs, 9, Float),
                                           SETTINGS_WORD(maxBoostDb, 10, Float),
                                           SETTINGS_WORD(maxReductionDb, 11, Float),
                                           SETTINGS_WORD(shortTermMaxCopyLufs, 12, Float)),
                         [](const ::testing::TestParamInfo<WordCase>& info) { return info.param.name; });

// What the editor and MivoHost read: 0 integrated, 1 range, 2-7 true peaks, 14 maximum
// momentary, 15 maximum short-term, 17 the warning word (as an integer); the rest is the processor's.
INSTANTIATE_TEST_SUITE_P(Summary, RecordWordTest,
                         ::testing::Values(SUMMARY_WORD("integratedLufs", integratedLufs, 0, Float),
                                           SUMMARY_WORD("loudnessRangeLu", loudnessRangeLu, 1, Float),
                                           SUMMARY_WORD("truePeakL", truePeakDbtp[0], 2, Float),
                                           SUMMARY_WORD("truePeakR", truePeakDbtp[1], 3, Float),
                                           SUMMARY_WORD("truePeakC", truePeakDbtp[2], 4, Float),
                                           SUMMARY_WORD("truePeakLfe", truePeakDbtp[3], 5, Float),
                                           SUMMARY_WORD("truePeakLs", truePeakDbtp[4], 6, Float),
                                           SUMMARY_WORD("truePeakRs", truePeakDbtp[5], 7, Float),
                                           SUMMARY_WORD("samplePeakL", samplePeakDbfs[0], 8, Float),
                                           SUMMARY_WORD("samplePeakRs", samplePeakDbfs[5], 13, Float),
                                           SUMMARY_WORD("maxMomentaryLufs", maxMomentaryLufs, 14, Float),
                                           SUMMARY_WORD("maxShortTermLufs", maxShortTermLufs, 15, Float),
                                           SUMMARY_WORD("correctionGainDb", correctionGainDb, 16, Float),
                                           SUMMARY_WORD("warningBits", warningBits, 17, UInt32),
                                           SUMMARY_WORD("maxLimiterReductionDb", maxLimiterReductionDb, 18, Float)),
                         [](const ::testing::TestParamInfo<WordCase>& info) { return info.param.name; });

#undef SETTINGS_WORD
#undef SUMMARY_WORD

// Loudness of a piecewise-steady programme by BS.1770: 400 ms blocks every 100 ms, the -70 LUFS
// absolute gate and the -10 LU relative gate. power(t0, t1) is the K-weighted mean square over
// [t0, t1) with the -0.691 dB offset already applied.
template <class Power>
double gatedLoudness(double seconds, Power power)
{
    auto lufs = [](double p) { return 10.0 * std::log10(p); };
    std::vector<double> blocks;
    for (double start = 0.0; start + 0.4 <= seconds + 1e-9; start += 0.1)
        blocks.push_back(power(start, start + 0.4));
    double sum = 0.0;
    int count = 0;
    for (double p : blocks)
        if (lufs(p) > -70.0) {
            sum += p;
            ++count;
        }
    const double relativeGate = lufs(sum / count) - 10.0;
    sum = 0.0;
    count = 0;
    for (double p : blocks)
        if (lufs(p) > -70.0 && lufs(p) > relativeGate) {
            sum += p;
            ++count;
        }
    return lufs(sum / count);
}

// The summary as MivoHost receives it, 19 words read by position, against values worked out from
// the programme: 3 s quiet, 1 s loud, 3 s quiet, a 997 Hz tone 6 dB lower on R than on L.
TEST(SummaryWords, CarryTheMeasuredValuesInTheWordsTheReadersUse)
{
    constexpr int rate = 48000;
    constexpr double loudLeftDbfs = -6.0;
    constexpr double loudRightDbfs = -12.0;
    constexpr double quietStepDb = -20.0;
    bktest::Programme programme(rate, 2);
    programme.sine(997.0, 3.0, {loudLeftDbfs + quietStepDb, loudRightDbfs + quietStepDb})
        .sine(997.0, 1.0, {loudLeftDbfs, loudRightDbfs})
        .sine(997.0, 3.0, {loudLeftDbfs + quietStepDb, loudRightDbfs + quietStepDb});

    bktest::ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), rate);
    const LoudnessSummary summary = driver.summary();
    std::array<float, 19> words{};
    std::memcpy(words.data(), &summary, sizeof words);
    uint32_t warningWord = 0;
    std::memcpy(&warningWord, &words[17], sizeof warningWord);

    // A sine of peak A has mean square A^2 / 2, and K-weighting adds the 0.691 dB at 997 Hz that
    // BS.1770 subtracts again, so loudness is 10 log10 of the summed mean squares.
    auto meanSquare = [](double peakDbfs) { return bktest::dbToAmplitude(peakDbfs) * bktest::dbToAmplitude(peakDbfs) / 2.0; };
    const double loudPower = meanSquare(loudLeftDbfs) + meanSquare(loudRightDbfs);
    const double quietPower = meanSquare(loudLeftDbfs + quietStepDb) + meanSquare(loudRightDbfs + quietStepDb);
    auto power = [&](double t0, double t1) {
        const double loudSeconds = std::max(0.0, std::min(t1, 4.0) - std::max(t0, 3.0));
        return (loudSeconds * loudPower + (t1 - t0 - loudSeconds) * quietPower) / (t1 - t0);
    };
    const double loudLufs = 10.0 * std::log10(loudPower);
    const double shortTermMaxLufs = 10.0 * std::log10(power(2.0, 5.0)); // the loud second inside a 3 s window

    EXPECT_NEAR(words[0], gatedLoudness(7.0, power), 0.1);
    EXPECT_NEAR(words[2], loudLeftDbfs, 0.05);
    EXPECT_NEAR(words[3], loudRightDbfs, 0.05);
    for (int word = 4; word <= 7; ++word)
        EXPECT_EQ(words[word], -99.0f) << "word " << word << ": a channel the programme does not have";
    EXPECT_NEAR(words[14], loudLufs, 0.1);
    EXPECT_NEAR(words[15], shortTermMaxLufs, 0.1);
    EXPECT_EQ(warningWord, 0u);

    // The range: its own value, in word 1, between the quiet and the loud short-term values.
    LoudnessResults results{};
    ASSERT_EQ(driver.processor().GetResults(1, &results), BKLoudnessProcResult::Ok);
    EXPECT_EQ(words[1], results.loudnessRangeLu);
    EXPECT_GT(words[1], 1.0f);
    EXPECT_LT(words[1], shortTermMaxLufs - 10.0 * std::log10(quietPower));
}

} // namespace
