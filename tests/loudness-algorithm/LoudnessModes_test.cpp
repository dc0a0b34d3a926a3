// The four stored modes against the published tables, the factory's names and
// what the modes make of the 88.2 kHz class.

#include "LoudnessModes.h"

#include "LoudnessAlgorithmFactory.h"
#include "LoudnessGraphRig.h"
#include "LoudnessVariants.h"
#include "LowPassTaps79.h"
#include "SRSocket.h"
#include "TestValues.h"
#include "ThrownText.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using ValueMaker = std::function<std::unique_ptr<SRDataObject>()>;

// Checks the four stored mode records and the algorithm and mode names. mode44K lists all 87
// expected block, parameter and value entries in stored order. differences() gives per-class
// replacements for ten of them by position, and expectedMode merges the two for one class. Tests
// decode each stored stream through an SRDataQueue and compare it with that list, read every entry
// back through a rig's manager, compare modes byte by byte, and check the factory's and manager's
// names, refusals and the rates seen in the 88.2 kHz class.
ValueMaker number(double value)
{
    // Returns a maker rather than a value, so each comparison builds a fresh object. value is
    // captured by copy, and the result is a one-element array of shape {1}.
    return [value] { return numberArray({1}, {value}); };
}
ValueMaker text(const char* value)
{
    return [value] { return textList({value}); };
}
ValueMaker list(std::vector<double> values)
{
    // The shape is the element count, so list({0, 0, 0, 0, 0}) yields shape {5}. The vector is
    // captured by copy, so it outlives the call.
    return [values] { return numberArray({static_cast<std::int64_t>(values.size())}, values); };
}

// One expected setting: a block instance name, a parameter name, and a maker for the value the
// stored stream must decode to.
struct Entry
{
    const char* block;
    const char* parameter;
    ValueMaker value;
};

// The 44.1 kHz mode, entry by entry.
std::vector<Entry> mode44K()
{
    // Seventeen values, sixteen at -120 and a final 0, the same count as the algorithm's outputs.
    std::vector<double> initialOutputs(16, -120.0);
    initialOutputs.push_back(0.0);
    // The stored order, compared index by index. differences() addresses entries by position
    // (entry 67 is 3E2CB924's 39B54326, entry 71 its B3DDD87A), so inserting or moving a row
    // shifts every index after it.
    return {
        {"FB302B54", "A000DE47", number(2205)},
        {"88722A4B", "A000DE47", number(735)},
        {"79668E51", "A000DE47", number(15)},
        {"F6DF053C", "A000DE47", number(1)},
        {"3E2CB924", "37F8E895", text("Normal")},
        {"3E2CB924", "5DBDE7C6", number(0)},
        {"45333ECD", "45333ECD", text("RLB_PLUS_HIGH_SHELF")},
        {"CA4F6D9F", "18DB4931", list({0, 0, 0, 0, 0})},
        {"CA4F6D9F", "1EE73345", text("X^2")},
        {"CA4F6D9F", "6A4C7B34", list({0, 0, 0, 0, 0})},
        {"CA4F6D9F", "AE438A65", list({1, 1, 1, 1, 1})},
        {"CA4F6D9F", "7D3D5A0D", list({1, 1, 1, 1, 1})},
        {"AB19BEE7", "FF9F44F9", list({1, 1, 1, 1.41, 1.41})},
        {"88722A4B", "01BE60D4", number(0)},
        {"88722A4B", "F26B1A06", number(1)},
        {"88722A4B", "41195FAF", number(17640)},
        {"FB302B54", "01BE60D4", number(0)},
        {"FB302B54", "F26B1A06", number(1)},
        {"FB302B54", "41195FAF", number(132300)},
        {"11094181", "18DB4931", list({0, 0})},
        {"11094181", "1EE73345", text("LOG2")},
        {"11094181", "6A4C7B34", list({-0.2315383882136492, -0.2315383882136492})},
        {"11094181", "AE438A65", list({3.010299956639812, 3.010299956639812})},
        {"11094181", "7D3D5A0D", [] { return numberArray({2, 2}, {1, 0, 0, 1}); }},
        {"697A8C7B", "B6746EEA", text("repeat")},
        {"697A8C7B", "D62F6EEB", list({1})},
        {"73827E20", "68E278CD", number(0.2)},
        {"73827E20", "C550D5B7", number(-120)},
        {"342204F0", "68E278CD", number(0.4)},
        {"342204F0", "C550D5B7", number(-120)},
        {"E3110368", "145FB0C2", number(-2)},
        {"E3110368", "63A8E4AE", number(-70)},
        {"A4B179B8", "145FB0C2", number(-2)},
        {"A4B179B8", "63A8E4AE", number(-70)},
        {"247DD7E9", "37F8E895", text("Logical")},
        {"2C4E5490", "89EA468F", number(15)},
        {"2C4E5490", "1A833C24", number(0.05)},
        {"2C4E5490", "C526AA5D", number(15)},
        {"2C4E5490", "F92B9504", number(-120)},
        {"2C4E5490", "DAC187B0", number(0)},
        {"2C4E5490", "31B1CB9D", [] { return numberArray({0}, {}); }},
        {"2C4E5490", "47159343", list({-10})},
        {"2C4E5490", "B17DEC3D", number(1)},
        {"2C4E5490", "D23CC6DA", number(0)},
        {"2C4E5490", "4C06F273", number(0)},
        {"64F89A6D", "68E278CD", number(1.5)},
        {"64F89A6D", "C550D5B7", number(-120)},
        {"2358E0BD", "68E278CD", number(3)},
        {"2358E0BD", "C550D5B7", number(-120)},
        {"F46BE725", "145FB0C2", number(-2)},
        {"F46BE725", "63A8E4AE", number(-70)},
        {"B3CB9DF5", "145FB0C2", number(-2)},
        {"B3CB9DF5", "63A8E4AE", number(-70)},
        {"330733A4", "37F8E895", text("Logical")},
        {"3B34B0DD", "89EA468F", number(15)},
        {"3B34B0DD", "1A833C24", number(0.1)},
        {"3B34B0DD", "C526AA5D", number(15.05)},
        {"3B34B0DD", "F92B9504", number(-119.95)},
        {"3B34B0DD", "DAC187B0", number(0)},
        {"3B34B0DD", "EE4D3EAE", list({-20})},
        {"3B34B0DD", "31B1CB9D", list({10, 95})},
        {"3B34B0DD", "47159343", list({-100})},
        {"3B34B0DD", "B17DEC3D", number(1)},
        {"3B34B0DD", "D23CC6DA", number(0)},
        {"3B34B0DD", "4C06F273", number(0)},
        {"79668E51", "01BE60D4", number(21168000)},
        {"79668E51", "F26B1A06", number(1)},
        {"3E2CB924", "39B54326", list({1})},
        {"79668E51", "41195FAF", number(132300)},
        {"F6DF053C", "01BE60D4", number(441000)},
        {"F6DF053C", "F26B1A06", number(1)},
        {"3E2CB924", "B3DDD87A", number(1)},
        {"F6DF053C", "41195FAF", number(17640)},
        {"6F6FCE9E", "6252FDFF", text("global")},
        {"6F6FCE9E", "2CECF817", text("max")},
        {"5B9EA9F8", "6AD4907C", number(0)},
        {"5B9EA9F8", "5EA6CFE6", number(-0.6881)},
        {"5B9EA9F8", "FE8FBE7E", number(10)},
        {"8E2F76E0", "58959578", text("None")},
        {"8E2F76E0", "0A1C7D3E", number(1)},
        {"8E2F76E0", "59F53F56", text("Allpass4")},
        {"8E2F76E0", "09F17B40", number(0)},
        {"91683140", "6AD4907C", number(0)},
        {"91683140", "FE8FBE7E", number(20)},
        {"509507E0", "6252FDFF", text("global")},
        {"509507E0", "2CECF817", text("max")},
        {"825B9222", "E28E4FAB", list(initialOutputs)},
    };
}

// The entries in which the modes differ: 44.1, 48, 88.2 and 96 kHz.
struct Difference
{
    // Position in mode44K's list.
    std::size_t entry;
    // Indexed by variant: 44.1, 48, 88.2 and 96 kHz.
    std::array<ValueMaker, 4> values;
};

std::vector<Difference> differences()
{
    // One maker shared by both high-rate classes, an array of shape {79}.
    const ValueMaker taps = [] { return numberArray({79}, lowPassTaps79()); };
    // Most rows scale by 48000 / 44100, e.g. 2205 becomes 2400 and 735 becomes 800, and they give
    // the 88.2 and 96 kHz classes the 44.1 and 48 kHz values. Only entries 67 and 71 separate the
    // high rates from the low ones.
    return {
        {0, {number(2205), number(2400), number(2205), number(2400)}},
        {1, {number(735), number(800), number(735), number(800)}},
        {15, {number(17640), number(19200), number(17640), number(19200)}},
        {18, {number(132300), number(144000), number(132300), number(144000)}},
        {65, {number(21168000), number(23040000), number(21168000), number(23040000)}},
        {67, {list({1}), list({1}), taps, taps}},
        {68, {number(132300), number(144000), number(132300), number(144000)}},
        {69, {number(441000), number(480000), number(441000), number(480000)}},
        {71, {number(1), number(1), number(2), number(2)}},
        {72, {number(17640), number(19200), number(17640), number(19200)}},
    };
}

// variant must be below 4, since it indexes a std::array without a check. The 44.1 kHz list is
// copied and each differing entry is overwritten.
std::vector<Entry> expectedMode(std::size_t variant)
{
    std::vector<Entry> entries = mode44K();
    for (const Difference& difference : differences())
        entries[difference.entry].value = difference.values[variant];
    return entries;
}

// Writes the stored bytes into a fresh queue and decodes one object. leftOver receives the bytes
// still queued, so the caller can tell a stream with trailing data from one holding exactly one
// value.
std::unique_ptr<SRDataObject> readEntry(const ModeSettingEntry& entry, std::size_t& leftOver)
{
    SRDataQueue queue;
    queue.Write(entry.stream, entry.streamBytes);
    std::unique_ptr<SRDataObject> value = queue.ReadDataObject();
    leftOver = queue.GetQueuedBytes();
    return value;
}

// Mode names share a 33-character prefix, so "Mode_LoudnessDescriptorsTruepeak_44K" gives the
// suffix "44K".
std::string variantName(const ::testing::TestParamInfo<std::size_t>& info)
{
    return std::string(kLoudnessVariants[info.param].modeName).substr(33);
}

class LoudnessModes : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(LoudnessModes, StoredStreamsReadBackAsTheTableInItsOrder)
{
    const ModeRecord& record = LoudnessModeRecord(GetParam());
    const std::vector<Entry> expected = expectedMode(GetParam());
    // Fatal, because the loop below indexes record.settings by positions taken from the expected
    // list.
    ASSERT_EQ(record.settingCount, 87);
    ASSERT_EQ(expected.size(), 87u);
    EXPECT_EQ(record.propertyCount, 0);
    EXPECT_EQ(record.properties, nullptr);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("entry " + std::to_string(i));
        const ModeSettingEntry& entry = record.settings[i];
        EXPECT_STREQ(entry.block, expected[i].block);
        EXPECT_STREQ(entry.parameter, expected[i].parameter);
        // Starts nonzero, so the zero check below passes only when readEntry has written it.
        std::size_t leftOver = 1;
        EXPECT_EQ(*readEntry(entry, leftOver), *expected[i].value());
        EXPECT_EQ(leftOver, 0u); // the stream holds exactly one value
    }
}

TEST_P(LoudnessModes, EveryEntryReadsBackThroughTheManager)
{
    // Values here come from the rig's manager rather than from the stored stream, so this checks
    // the mode as the graph reports it.
    LoudnessGraphRig rig(kLoudnessVariants[GetParam()]);
    for (const Entry& entry : expectedMode(GetParam()))
    {
        SCOPED_TRACE(std::string(entry.block) + " " + entry.parameter);
        const SRDataObject* value = rig.Manager().GetParameter(entry.block, entry.parameter);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, *entry.value());
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, LoudnessModes, ::testing::Values(0u, 1u, 2u, 3u), variantName);

// Which entries of two modes hold different streams.
std::vector<std::size_t> differingEntries(std::size_t first, std::size_t second)
{
    const ModeRecord& a = LoudnessModeRecord(first);
    const ModeRecord& b = LoudnessModeRecord(second);
    std::vector<std::size_t> entries;
    // Copies the stream into a vector so that two entries compare by content with !=.
    const auto bytesOf = [](const ModeSettingEntry& entry) {
        return std::vector<unsigned char>(entry.stream, entry.stream + entry.streamBytes);
    };
    for (int i = 0; i < a.settingCount; ++i)
    {
        if (bytesOf(a.settings[i]) != bytesOf(b.settings[i]) ||
            std::string(a.settings[i].block) != b.settings[i].block ||
            std::string(a.settings[i].parameter) != b.settings[i].parameter)
        {
            entries.push_back(static_cast<std::size_t>(i));
        }
    }
    return entries;
}

TEST(LoudnessModeDifferences, HighRatesAddOnlyTheDecimation)
{
    // Pairs with the same base rate differ only at entries 67 and 71, so the higher class changes
    // nothing else in the mode.
    EXPECT_EQ(differingEntries(1, 3), (std::vector<std::size_t>{67, 71})); // 48 and 96 kHz
    EXPECT_EQ(differingEntries(0, 2), (std::vector<std::size_t>{67, 71})); // 44.1 and 88.2 kHz
}

TEST(LoudnessModeDifferences, ThereAreFourModes)
{
    // kLoudnessVariants.size() is one past the last mode, and asking for it must throw
    // std::out_of_range.
    EXPECT_THROW(LoudnessModeRecord(kLoudnessVariants.size()), std::out_of_range);
}

TEST(LoudnessAlgorithmNames, FactoryAndModeTableListTheFourClassesInOrder)
{
    LoudnessAlgorithmCatalog catalog = MakeLoudnessAlgorithmCatalog();
    // The catalog's factory and modes are moved into the manager, so catalog is not used again.
    SRAlgorithmManager manager(std::move(catalog.factory), std::move(catalog.modes));
    std::vector<std::string> algorithms;
    manager.GetAlgorithmNames(algorithms);
    EXPECT_EQ(algorithms, (std::vector<std::string>{
                              "Algo_LoudnessDescriptorsTruepeak_44K", "Algo_LoudnessDescriptorsTruepeak_48K",
                              "Algo_LoudnessDescriptorsTruepeak_88K", "Algo_LoudnessDescriptorsTruepeak_96K"}));
    // Seeded with one name to show that GetModeNames appends after existing entries instead of
    // replacing them.
    std::vector<std::string> modes = {"earlier"};
    manager.GetModeNames(modes);
    EXPECT_EQ(modes, (std::vector<std::string>{"earlier", "Mode_LoudnessDescriptorsTruepeak_44K",
                                               "Mode_LoudnessDescriptorsTruepeak_48K",
                                               "Mode_LoudnessDescriptorsTruepeak_88K",
                                               "Mode_LoudnessDescriptorsTruepeak_96K"}));
}

TEST(LoudnessAlgorithmNames, NamesCompareWhole)
{
    LoudnessAlgorithmFactory factory;
    // A lowercase k, a trailing space and a missing suffix are all refused with the same text, so
    // only the whole exact name matches.
    EXPECT_EQ(ThrownText([&] { factory.CreateAlgorithm("Algo_LoudnessDescriptorsTruepeak_44k"); }), "E2E9C299");
    EXPECT_EQ(ThrownText([&] { factory.CreateAlgorithm("Algo_LoudnessDescriptorsTruepeak_44K "); }), "E2E9C299");
    EXPECT_EQ(ThrownText([&] { factory.CreateAlgorithm("Algo_LoudnessDescriptorsTruepeak"); }), "E2E9C299");
    // By contrast, each of the four listed names builds an algorithm.
    for (const LoudnessVariant& variant : kLoudnessVariants)
        EXPECT_NE(factory.CreateAlgorithm(variant.algorithmName), nullptr) << variant.algorithmName;
}

TEST(LoudnessAlgorithmNames, ManagerPassesTheRefusalsOn)
{
    LoudnessAlgorithmCatalog catalog = MakeLoudnessAlgorithmCatalog();
    SRAlgorithmManager manager(std::move(catalog.factory), std::move(catalog.modes));
    manager.SetParameterUpdateStrategy(SRAlgorithmManager::kStrategyDirect);
    // The manager refuses a bad name with the factory's text, and the valid name given afterwards
    // still loads.
    EXPECT_EQ(ThrownText([&] { manager.SetAlgorithm("Algo_LoudnessDescriptorsTruepeak_44k"); }), "E2E9C299");
    manager.SetAlgorithm("Algo_LoudnessDescriptorsTruepeak_44K");
    // A mode for a class that does not exist is refused with its own text; the channel counts
    // afterwards still match the 44.1 kHz algorithm.
    EXPECT_EQ(ThrownText([&] { manager.SetMode("Mode_LoudnessDescriptorsTruepeak_32K"); }), "DEFFB9A3");
    EXPECT_EQ(manager.GetNumInputChannels(), 6);
    EXPECT_EQ(manager.GetNumOutputChannels(), 17);
}

TEST(LoudnessModeEffects, At88kTheMomentaryWindowSpans0Point4SecondsAtHalfRate)
{
    // Variant 2 is the 88.2 kHz class.
    LoudnessGraphRig rig(kLoudnessVariants[2]);
    SRAlgorithmManager& manager = rig.Manager();
    // 88722A4B keeps the 44.1 kHz value 17640 but runs at 44100 Hz, so 17640 of its samples span
    // 17640 / 44100 = 0.4 s.
    EXPECT_EQ(*manager.GetParameter("88722A4B", "41195FAF"), SRDataObject(17640.0));
    EXPECT_EQ(*manager.GetParameter("88722A4B", "$SampleRate"), SRDataObject(44100.0));
    // 3E2CB924 runs at the full 88200 Hz and receives the 79-element array and the value 2 from
    // entries 67 and 71.
    EXPECT_EQ(manager.GetParameter("3E2CB924", "39B54326")->GetElementCount(), 79u);
    EXPECT_EQ(*manager.GetParameter("3E2CB924", "B3DDD87A"), SRDataObject(2.0));
    EXPECT_EQ(*manager.GetParameter("3E2CB924", "$SampleRate"), SRDataObject(88200.0));
    // The true-peak path keeps the full rate.
    EXPECT_EQ(*manager.GetParameter("8E2F76E0", "$SampleRate"), SRDataObject(88200.0));
}
} // namespace
