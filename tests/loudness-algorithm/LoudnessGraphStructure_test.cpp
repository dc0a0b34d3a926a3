// The graph each sample-rate class builds, against the published tables:
// blocks, names, classes, channel counts, execution indices, rates, run order
// and every connection.

#include "Algo_LoudnessDescriptorsTruepeak.h"
#include "LoudnessAlgorithmFactory.h"
#include "LoudnessVariants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace
{
// Builds each of the four sample-rate classes through the factory and checks the resulting graph
// against two static tables. blockTable gives each block's instance name, base name, class,
// channel counts, execution index and rate kind. connectionTable gives every wired input as
// parallel one-based channel lists. The fixture creates one algorithm per test in SetUp and finds
// blocks by instance name, so the rows refer to each other only through those names. ClassCase
// turns each rate kind into the exact stored rate for its class, and further tests pin the run
// order, the I/O block's counts, parameter defaults and the glider state of a fresh algorithm.
enum class Rate
{
    // Full maps to an execution rate of exactly 1.0 in every class.
    Full,
    LoudnessPath, // 1 at 44.1/48 kHz, 0.5 at 88.2/96 kHz
    Gating,       // 60 / fs
};

// One expected block. instanceName is unique across the rows and is what lookups use. baseName
// repeats (four rows share one) and can equal another row's instanceName, so it is only compared,
// never used to find a block.
struct BlockRow
{
    const char* instanceName;
    const char* baseName;
    // Compared with typeid of the block reference, which names the most-derived class only if
    // AlgoBase is polymorphic.
    std::type_index type;
    std::int32_t inputs;
    std::int32_t outputs;
    // The 31 rows hold each index from 1 to 31 exactly once; the row order follows the graph, not
    // the index.
    std::int32_t executionIndex;
    Rate rate;
};

// A function-local static, so the table is built once on first use and shared by every
// parameterised instance.
const std::vector<BlockRow>& blockTable()
{
    static const std::vector<BlockRow> rows = {
        {"3E2CB924", "3AA2BEF8", typeid(SR2E8897F0), 5, 5, 1, Rate::Full},
        {"45333ECD", "65711486", typeid(SR7B382C00), 5, 5, 2, Rate::LoudnessPath},
        {"CA4F6D9F", "E86B891F", typeid(SRC80BBDC3), 5, 5, 3, Rate::LoudnessPath},
        {"AB19BEE7", "8E84883A", typeid(SR3CAE437B), 5, 1, 4, Rate::LoudnessPath},
        {"88722A4B", "11495FCA", typeid(SRCA597C20), 1, 1, 5, Rate::LoudnessPath},
        {"FB302B54", "11495FCA", typeid(SRCA597C20), 1, 1, 6, Rate::LoudnessPath},
        {"11094181", "E86B891F", typeid(SR5F198C63), 2, 2, 7, Rate::Gating},
        {"697A8C7B", "5BE00C14", typeid(SR8048EE40), 0, 1, 22, Rate::Gating},
        {"B6A503DB", "E8A48342", typeid(SR473AD97A), 1, 1, 8, Rate::Gating},
        {"73827E20", "735BAF9F", typeid(SR05189D38), 1, 1, 10, Rate::Gating},
        {"342204F0", "735BAF9F", typeid(SR05189D38), 1, 1, 11, Rate::Gating},
        {"E3110368", "4DD60A5C", typeid(SR9C1F7999), 1, 1, 12, Rate::Gating},
        {"A4B179B8", "4DD60A5C", typeid(SR9C1F7999), 1, 1, 13, Rate::Gating},
        {"247DD7E9", "1586BEA9", typeid(SRF9753FAB), 3, 1, 14, Rate::Gating},
        {"2C4E5490", "27AC387E", typeid(SR8ABD8CE8), 2, 2, 9, Rate::Gating},
        {"A1DFE796", "E8A48342", typeid(SR473AD97A), 1, 1, 15, Rate::Gating},
        {"64F89A6D", "735BAF9F", typeid(SR05189D38), 1, 1, 17, Rate::Gating},
        {"2358E0BD", "735BAF9F", typeid(SR05189D38), 1, 1, 18, Rate::Gating},
        {"F46BE725", "4DD60A5C", typeid(SR9C1F7999), 1, 1, 19, Rate::Gating},
        {"B3CB9DF5", "4DD60A5C", typeid(SR9C1F7999), 1, 1, 20, Rate::Gating},
        {"330733A4", "1586BEA9", typeid(SRF9753FAB), 3, 1, 21, Rate::Gating},
        {"3B34B0DD", "27AC387E", typeid(SR3201EB8D), 2, 3, 16, Rate::Gating},
        {"79668E51", "11495FCA", typeid(SRCA597C20), 1, 1, 23, Rate::LoudnessPath},
        {"F6DF053C", "11495FCA", typeid(SRCA597C20), 1, 1, 24, Rate::LoudnessPath},
        {"6F6FCE9E", "17A59066", typeid(SR28A09C65), 1, 1, 25, Rate::Gating},
        {"5B9EA9F8", "11094181", typeid(SRDDC76E8B), 2, 2, 26, Rate::Gating},
        {"8E2F76E0", "75CE0D1D", typeid(SRE803A900), 5, 5, 27, Rate::Full},
        {"F9B1EC3A", "10DE1746", typeid(SRD24602C6), 1, 1, 28, Rate::Full},
        {"91683140", "11094181", typeid(SRD6EFF726), 6, 6, 29, Rate::Full},
        {"509507E0", "17A59066", typeid(SRACEA929F), 5, 1, 30, Rate::Full},
        {"825B9222", "825B9222", typeid(SRE4B035B0), 17, 6, 31, Rate::Full},
    };
    return rows;
}

// One wiring rule: element i of sourceChannels feeds element i of destinationChannels, both
// one-based, so the two lists must be the same length. A source channel may appear in several rows
// (fan-out), and 825B9222 is both the first source and the final destination.
struct ConnectionRow
{
    const char* source;
    std::vector<std::int32_t> sourceChannels;
    const char* destination;
    std::vector<std::int32_t> destinationChannels;
};

// Only the inputs listed here may be connected. The test counts these pairs and compares the count
// with all connected inputs in the graph, so an extra wire anywhere fails as well as a wrong one.
const std::vector<ConnectionRow>& connectionTable()
{
    static const std::vector<ConnectionRow> rows = {
        {"825B9222", {1, 2, 3, 5, 6}, "3E2CB924", {1, 2, 3, 4, 5}},
        {"3E2CB924", {1, 2, 3, 4, 5}, "45333ECD", {1, 2, 3, 4, 5}},
        {"45333ECD", {1, 2, 3, 4, 5}, "CA4F6D9F", {1, 2, 3, 4, 5}},
        {"CA4F6D9F", {1, 2, 3, 4, 5}, "AB19BEE7", {1, 2, 3, 4, 5}},
        {"AB19BEE7", {1}, "88722A4B", {1}},
        {"AB19BEE7", {1}, "FB302B54", {1}},
        {"88722A4B", {1}, "11094181", {1}},
        {"FB302B54", {1}, "11094181", {2}},
        {"11094181", {1}, "B6A503DB", {1}},
        {"B6A503DB", {1}, "73827E20", {1}},
        {"B6A503DB", {1}, "342204F0", {1}},
        {"B6A503DB", {1}, "E3110368", {1}},
        {"342204F0", {1}, "A4B179B8", {1}},
        {"E3110368", {1}, "247DD7E9", {1}},
        {"A4B179B8", {1}, "247DD7E9", {2}},
        {"697A8C7B", {1}, "247DD7E9", {3}},
        {"73827E20", {1}, "2C4E5490", {1}},
        {"247DD7E9", {1}, "2C4E5490", {2}},
        {"11094181", {2}, "A1DFE796", {1}},
        {"A1DFE796", {1}, "64F89A6D", {1}},
        {"A1DFE796", {1}, "2358E0BD", {1}},
        {"A1DFE796", {1}, "F46BE725", {1}},
        {"2358E0BD", {1}, "B3CB9DF5", {1}},
        {"F46BE725", {1}, "330733A4", {1}},
        {"B3CB9DF5", {1}, "330733A4", {2}},
        {"697A8C7B", {1}, "330733A4", {3}},
        {"64F89A6D", {1}, "3B34B0DD", {1}},
        {"330733A4", {1}, "3B34B0DD", {2}},
        {"AB19BEE7", {1}, "79668E51", {1}},
        {"AB19BEE7", {1}, "F6DF053C", {1}},
        {"F6DF053C", {1}, "6F6FCE9E", {1}},
        {"79668E51", {1}, "5B9EA9F8", {1}},
        {"6F6FCE9E", {1}, "5B9EA9F8", {2}},
        {"825B9222", {1, 2, 3, 5, 6}, "8E2F76E0", {1, 2, 3, 4, 5}},
        {"825B9222", {4}, "F9B1EC3A", {1}},
        {"8E2F76E0", {1, 2, 3}, "91683140", {1, 2, 3}},
        {"F9B1EC3A", {1}, "91683140", {4}},
        {"8E2F76E0", {4, 5}, "91683140", {5, 6}},
        {"91683140", {1, 2, 3, 5, 6}, "509507E0", {1, 2, 3, 4, 5}},
        {"11094181", {1, 2}, "825B9222", {1, 2}},
        {"5B9EA9F8", {1, 2}, "825B9222", {3, 4}},
        {"2C4E5490", {1, 2}, "825B9222", {5, 6}},
        {"3B34B0DD", {1, 2, 3}, "825B9222", {7, 8, 9}},
        {"509507E0", {1}, "825B9222", {10}},
        {"91683140", {1, 2, 3, 4, 5, 6}, "825B9222", {11, 12, 13, 14, 15, 16}},
    };
    return rows;
}

// One parameter set per class. For variant 0 the gating rate is 60 / 44100 = 0.001360544217687075,
// and for variant 1 it is 60 / 48000 = 0.00125; the two higher classes halve the loudness-path
// rate to 0.5.
struct ClassCase
{
    std::size_t variant;       // index into kLoudnessVariants
    // Compared with EXPECT_EQ, so the literal must match the stored double exactly, not
    // approximately.
    double gatingRate;         // the stored 60 / fs
    double loudnessPathRate;
};

// Lets gtest print a failing parameter as its algorithm name instead of as raw bytes.
void PrintTo(const ClassCase& c, std::ostream* os)
{
    *os << kLoudnessVariants[c.variant].algorithmName;
}

class LoudnessGraphStructure : public ::testing::TestWithParam<ClassCase>
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh algorithm, so no test sees another test's SetActive call or
        // parameter changes.
        algorithm = factory.CreateAlgorithm(kLoudnessVariants[GetParam().variant].algorithmName);
        // Fatal in SetUp, so the test body is skipped instead of dereferencing null.
        ASSERT_NE(algorithm, nullptr);
    }

    // Two-step lookup: the instance name gives an index, and the index gives the block. The result
    // is dereferenced without a check, so the name must exist in the graph.
    AlgoBase& block(const std::string& instanceName) const
    {
        return *algorithm->GetBlockAt(algorithm->GetBlockIndex(instanceName));
    }

    // Declared before algorithm; members are destroyed in reverse order, so the factory outlives
    // the algorithm it made.
    LoudnessAlgorithmFactory factory;
    std::unique_ptr<AlgorithmBase> algorithm;
};

TEST_P(LoudnessGraphStructure, BlocksHaveTheirNamesClassesChannelsIndicesAndRates)
{
    // Equal sizes plus one successful lookup per row mean the graph holds exactly the tabled
    // blocks, since instance names are unique.
    ASSERT_EQ(algorithm->GetBlocks().size(), blockTable().size());
    for (const BlockRow& row : blockTable())
    {
        // Tags each failure with the block's instance name, because the loop checks 31 blocks in
        // one test.
        SCOPED_TRACE(row.instanceName);
        AlgoBase& b = block(row.instanceName);
        EXPECT_EQ(b.GetExecutionIndex(), row.executionIndex);
        EXPECT_STREQ(b.GetBaseName(), row.baseName);
        EXPECT_EQ(std::type_index(typeid(b)), row.type);
        EXPECT_EQ(b.GetNumInputs(), row.inputs);
        EXPECT_EQ(b.GetNumOutputs(), row.outputs);
        // Every block processes one sample per call in all four classes.
        EXPECT_EQ(b.GetChunkSize(), 1);
        // Picks the expected rate by kind. For variant 2 a LoudnessPath block must report 0.5, and
        // a Gating block must report 60 / 88200 = 0.0006802721088435374.
        const double expectedRate = row.rate == Rate::Full           ? 1.0
                                    : row.rate == Rate::LoudnessPath ? GetParam().loudnessPathRate
                                                                     : GetParam().gatingRate;
        EXPECT_EQ(b.GetExecutionRate(), expectedRate);
    }
}

TEST_P(LoudnessGraphStructure, RunOrderVisitsHistogramsAfterTheirOperatorsAndThePlayerFirst)
{
    // Execution indices in run order, which is not sorted. 22 runs right after 7 because it feeds
    // 14 and 21. 9 runs after 14, which feeds it, and 16 runs after 21 for the same reason, so
    // each of these blocks runs only after all of its sources.
    const std::vector<std::int32_t> runOrder = {1,  2,  3,  4,  5,  6,  7,  22, 8,  10, 11, 12, 13, 14, 9, 15,
                                                17, 18, 19, 20, 21, 16, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    EXPECT_EQ(algorithm->GetExecutionSequence(), runOrder);
}

TEST_P(LoudnessGraphStructure, EveryInputIsConnectedAsTheTableSaysAndNoOther)
{
    // Counts single channel links, not rows; a row with five channels adds five.
    std::size_t pairs = 0;
    for (const ConnectionRow& row : connectionTable())
    {
        // Fatal, because the inner loop indexes both vectors with the same i.
        ASSERT_EQ(row.sourceChannels.size(), row.destinationChannels.size());
        const AlgoBase& destination = block(row.destination);
        for (std::size_t i = 0; i < row.sourceChannels.size(); ++i, ++pairs)
        {
            SCOPED_TRACE(std::string(row.destination) + " input " + std::to_string(row.destinationChannels[i]));
            // The table is one-based but GetInputConnection takes a zero-based input, hence the
            // minus one. The source channel is compared as tabled, so the connection stores it
            // one-based.
            const ChannelConnection* connection = destination.GetInputConnection(row.destinationChannels[i] - 1);
            ASSERT_NE(connection, nullptr);
            // The connection names its source by execution index rather than by name, so the
            // source row is resolved to its block to get that index.
            EXPECT_EQ(connection->sourceExecutionIndex, block(row.source).GetExecutionIndex());
            EXPECT_EQ(connection->sourceChannel, row.sourceChannels[i]);
        }
    }
    // A second pass over the whole graph: if this count exceeds pairs, some input is wired that
    // the table does not list.
    std::size_t connectedInputs = 0;
    for (const AlgoBase* b : algorithm->GetBlocks())
    {
        for (std::int32_t input = 0; input < b->GetNumInputs(); ++input)
            connectedInputs += b->GetInputConnection(input) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(connectedInputs, pairs);
    // Index 16 is the I/O block's seventeenth input, the only one that no row names.
    EXPECT_EQ(block("825B9222").GetInputConnection(16), nullptr); // output 16 stays at its initial value
}

TEST_P(LoudnessGraphStructure, IoBlockStagesOneFrameOfSixChannelsAndSeventeenOutputs)
{
    // The algorithm's counts mirror the I/O block's row reversed: that block has 6 outputs and 17
    // inputs.
    EXPECT_EQ(algorithm->GetNumInputs(), 6);
    EXPECT_EQ(algorithm->GetNumOutputs(), 17);
    EXPECT_EQ(*block("825B9222").GetDataParm("16E213D0"), SRDataObject(1.0));
}

TEST_P(LoudnessGraphStructure, EveryParameterWithADefaultHoldsIt)
{
    // Must end above zero, so the test cannot pass without checking any parameter.
    int defaults = 0;
    for (AlgoBase* b : algorithm->GetBlocks())
    {
        for (const std::string& parameter : b->GetParameterNames())
        {
            // Parameters without a Default property are skipped, not failed.
            if (!b->HasParmProperty(parameter, "Default"))
                continue;
            SCOPED_TRACE(std::string(b->GetInstanceName()) + " " + parameter);
            const SRDataObject* value = b->GetDataParm(parameter);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(*value, *b->GetParmProperty(parameter, "Default"));
            ++defaults;
        }
    }
    EXPECT_GT(defaults, 0);
}

TEST_P(LoudnessGraphStructure, AFreshAlgorithmDoesNotGlide)
{
    // Gliders stay disabled on a fresh algorithm; the second check shows that SetActive(true)
    // alone switches them on.
    EXPECT_FALSE(algorithm->GetGliderRegistry().IsEnabled());
    algorithm->SetActive(true);
    EXPECT_TRUE(algorithm->GetGliderRegistry().IsEnabled()); // gliders are allowed once streaming
}

// Variants 0 to 3 are the 44.1, 48, 88.2 and 96 kHz classes, and each gating rate equals 60 / fs
// for its class, e.g. 60 / 96000 = 0.000625.
INSTANTIATE_TEST_SUITE_P(AllClasses, LoudnessGraphStructure,
                         ::testing::Values(ClassCase{0, 0.001360544217687075, 1.0}, ClassCase{1, 0.00125, 1.0},
                                           ClassCase{2, 0.0006802721088435374, 0.5},
                                           ClassCase{3, 0.000625, 0.5}),
                         [](const ::testing::TestParamInfo<ClassCase>& info) {
                             // Drops the 33-character shared prefix, so a name such as
                             // "Algo_LoudnessDescriptorsTruepeak_44K" names the instance "44K".
                             return std::string(kLoudnessVariants[info.param.variant].algorithmName).substr(33);
                         });
} // namespace
