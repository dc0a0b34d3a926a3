/*
 * Checks two mapping block classes one frame at a time through ShapedBlockRig. Parameters go in by
 * SetDataParm under the keys below, Start readies the block, and RunFrame feeds one value per
 * input and returns one per output. Each output is a mix of the inputs plus a pre-offset, passed
 * through its transfer kind, then given a post-offset and a scale. The kind table runs on the
 * first class alone, and the typed suite runs on both. The mix, stage, refusal and construction
 * tests each pick one class. A refused setting throws a text and must leave every earlier setting
 * in force.
 */
#include "MappingBlock.h"
#include "MappingBlock2.h"

#include "ShapedBlockRig.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{
// Keys of the five parameters as SetDataParm and GetParameterNames see them; each constant is
// named for how the tests use that key.
constexpr const char* kKinds = "1EE73345";
constexpr const char* kMatrix = "7D3D5A0D";
constexpr const char* kPreOffsets = "18DB4931";
constexpr const char* kScales = "AE438A65";
constexpr const char* kPostOffsets = "6A4C7B34";

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Used both as an input and as an expected value, for the 1/X and FINITE kinds.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kMaxDouble = std::numeric_limits<double>::max();

// --- The transfer functions, one input at a time through a one-channel block ---

struct KindCase
{
    std::string name;
    std::string kind;
    double input;
    double expected;  // NaN: the output must be NaN
    double tolerance; // 0: exactly
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class MappingKindTest : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(MappingKindTest, GivesTheTableValue)
{
    const KindCase& c = GetParam();
    // One input and one output: the default mix passes the input through unchanged, so the output
    // shows the kind alone.
    ShapedBlockRig<SR5F198C63> rig(1, 1, 60.0);
    rig.block.SetDataParm(kKinds, c.kind);
    rig.Start();
    const double y = rig.RunFrame({c.input})[0];
    // An expected NaN is checked with isnan, because EXPECT_EQ fails on NaN against NaN; a
    // tolerance of 0 asks for the exact double.
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(y)) << y;
    else if (c.tolerance == 0.0)
        EXPECT_EQ(y, c.expected);
    else
        EXPECT_NEAR(y, c.expected, c.tolerance);
}

// Limits and constants as the mapping's table states them: the "LOG" floor is
// ln(2^-1022), its "LOG2" is that times the stored 1.442695040888963, and
// "LOGSIG" clamps its argument to [ln(2^-1022), -ln(2^-52)].
INSTANTIATE_TEST_SUITE_P(
    Kinds, MappingKindTest,
    ::testing::Values(
        KindCase{"LinearPassesValues", "LINEAR", -2.5, -2.5, 0.0},
        KindCase{"LinearPassesNaN", "LINEAR", kNaN, kNaN, 0.0},
        KindCase{"LogSigOfZeroIsHalf", "LOGSIG", 0.0, 0.5, 0.0},
        KindCase{"LogSigAtTheUpperClamp", "LOGSIG", 1000.0, 0.9999999999999998, 0.0},
        KindCase{"LogSigAtTheLowerClampIsNotZero", "LOGSIG", -1000.0, 2.2250738585072014e-308, 1e-320},
        KindCase{"LogSigKeepsNaN", "LOGSIG", kNaN, kNaN, 0.0},
        KindCase{"TanSig", "TANSIG", 0.5, 0.46211715726000974, 1e-16},
        KindCase{"LogOfE", "LOG", std::numbers::e, 1.0, 1e-16},
        KindCase{"LogOfZeroIsTheFloor", "LOG", 0.0, -708.3964185322641, 0.0},
        KindCase{"LogOfNegativeIsTheFloor", "LOG", -1.0, -708.3964185322641, 0.0},
        KindCase{"LogOfNaNIsTheFloor", "LOG", kNaN, -708.3964185322641, 0.0},
        KindCase{"LogOfTheSmallestNormalIsTheFloor", "LOG", 2.2250738585072014e-308, -708.3964185322641, 0.0},
        KindCase{"Log2OfZeroIsNotMinus1022", "LOG2", 0.0, -1021.9999999999997, 0.0},
        // The stored factor lies two units in the last place below 1 / ln 2.
        KindCase{"Log2OfEight", "LOG2", 8.0, 3.0, 4e-15},
        KindCase{"ExpOfOne", "EXP", 1.0, std::numbers::e, 1e-15},
        KindCase{"SqrtOfNine", "SQRT", 9.0, 3.0, 0.0},
        KindCase{"SqrtOfNegativeIsNaN", "SQRT", -1.0, kNaN, 0.0},
        KindCase{"SquareOfNegative", "X^2", -3.0, 9.0, 0.0},
        KindCase{"InverseOfFour", "1/X", 4.0, 0.25, 0.0},
        KindCase{"InverseOfZeroIsInfinite", "1/X", 0.0, kInfinity, 0.0},
        KindCase{"HardLimInside", "HARDLIM", 0.5, 0.5, 0.0},
        KindCase{"HardLimBelow", "HARDLIM", -3.0, 0.0, 0.0},
        KindCase{"HardLimAbove", "HARDLIM", 7.0, 1.0, 0.0},
        KindCase{"HardLimPassesNaN", "HARDLIM", kNaN, kNaN, 0.0},
        KindCase{"HardLimSBelow", "HARDLIMS", -3.0, -1.0, 0.0},
        KindCase{"HardLimSInside", "HARDLIMS", -0.25, -0.25, 0.0},
        KindCase{"HardLimSPassesNaN", "HARDLIMS", kNaN, kNaN, 0.0},
        KindCase{"Abs", "ABS", -2.0, 2.0, 0.0},
        KindCase{"FiniteOfNaNIsZero", "FINITE", kNaN, 0.0, 0.0},
        KindCase{"FiniteOfInfinityIsTheLargestDouble", "FINITE", kInfinity, kMaxDouble, 0.0},
        KindCase{"FiniteOfMinusInfinity", "FINITE", -kInfinity, -kMaxDouble, 0.0},
        KindCase{"FinitePassesNumbers", "FINITE", 1.5, 1.5, 0.0}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// --- Behaviour shared by both classes ---

template <class Block>
class MappingBlockTest : public ::testing::Test
{
};

using MappingClasses = ::testing::Types<SR5F198C63, SRC80BBDC3>;
TYPED_TEST_SUITE(MappingBlockTest, MappingClasses);

TYPED_TEST(MappingBlockTest, DefaultsPassEachInputToTheOutputOfTheSameIndex)
{
    // With nothing set, input i goes to output i. A 3-to-3 block copies its inputs, a 1-to-3 block
    // fills outputs 1 and 2 with 0, and a 3-to-1 block keeps input 0 only.
    ShapedBlockRig<TypeParam> square(3, 3, 60.0);
    square.Start();
    EXPECT_EQ(square.RunFrame({1.5, -2.0, 7.0}), (std::vector<double>{1.5, -2.0, 7.0}));

    ShapedBlockRig<TypeParam> fanOut(1, 3, 60.0);
    fanOut.Start();
    EXPECT_EQ(fanOut.RunFrame({4.0}), (std::vector<double>{4.0, 0.0, 0.0}));

    ShapedBlockRig<TypeParam> fanIn(3, 1, 60.0);
    fanIn.Start();
    EXPECT_EQ(fanIn.RunFrame({4.0, 5.0, 6.0}), (std::vector<double>{4.0}));
}

// The momentary and short-term mapping of the loudness graph: (log2(z) - c) * s
// equals 10 log10(z) - 0.697 for a mean energy z.
TYPED_TEST(MappingBlockTest, LoudnessSettingsTurnEnergyIntoLoudness)
{
    // The identity matrix keeps the two channels apart. The scale 3.0103 is 10 log10(2), so 3.0103
    // log2(z) equals 10 log10(z), and the post-offset is added before the scale.
    ShapedBlockRig<TypeParam> rig(2, 2, 60.0);
    rig.block.SetDataParm(kKinds, "LOG2");
    rig.block.SetDataParm(kMatrix, numberArray({2, 2}, {1.0, 0.0, 0.0, 1.0}));
    rig.block.SetDataParm(kPostOffsets, numberList({-0.2315383882136492, -0.2315383882136492}));
    rig.block.SetDataParm(kScales, numberList({3.010299956639812, 3.010299956639812}));
    rig.Start();
    // For z = 1, log2 gives 0, which leaves -0.2315383882136492 * 3.010299956639812; that rounds
    // to -0.6970000000000002 and is checked to the bit.
    EXPECT_EQ(rig.RunFrame({1.0, 1.0})[0], -0.6970000000000002);
    for (double z : {1e-7, 0.001, 0.5, 2.0, 10.0})
    {
        // The second input carries 2z, so any mixing between the channels would show in either
        // output.
        const std::vector<double> y = rig.RunFrame({z, 2.0 * z});
        EXPECT_NEAR(y[0], 10.0 * std::log10(z) - 0.697, 1e-12) << z;
        EXPECT_NEAR(y[1], 10.0 * std::log10(2.0 * z) - 0.697, 1e-12) << z;
    }
}

TYPED_TEST(MappingBlockTest, RefusalsKeepThePreviousSettings)
{
    ShapedBlockRig<TypeParam> rig(2, 2, 60.0);
    rig.block.SetDataParm(kKinds, "X^2");
    rig.Start();
    // Each refusal throws its own text: a lower-case kind, a one-value scale list for two outputs,
    // and a one-element matrix for a 2-by-2 block.
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kKinds, "log2"); }), "8B2A00FB");
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kScales, numberList({2.0})); }), "2A35FFC8");
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kMatrix, numberList({1.0})); }), "5BE0CCBE");
    // X^2 is still in force on the unmixed inputs: 3 gives 9 and -2 gives 4.
    EXPECT_EQ(rig.RunFrame({3.0, -2.0}), (std::vector<double>{9.0, 4.0}));
}

// --- Mixing, offsets and scales ---

TEST(MappingMix, FiveValuesAreGainsAndAFiveByFiveMatrixIsAFullMix)
{
    // Settings made after Start take effect on the next RunFrame.
    ShapedBlockRig<SRC80BBDC3> rig(5, 5, 48000.0);
    rig.Start();
    const std::vector<double> x{1.0, -2.0, 3.0, 0.5, -0.25};

    // Five values on a five-by-five block form a diagonal: 1*1, 2*-2, 3*3, 4*0.5 and 5*-0.25.
    rig.block.SetDataParm(kMatrix, numberList({1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_TRUE(rig.block.IsDiagonal());
    EXPECT_EQ(rig.RunFrame(x), (std::vector<double>{1.0, -4.0, 9.0, 2.0, -1.25}));

    // Column-major: element (o, i) at o + 5 i is the weight of input i in output o.
    std::vector<double> m(25);
    for (int k = 0; k < 25; ++k)
        m[static_cast<std::size_t>(k)] = 0.1 * (k + 1);
    // Because m[k] = 0.1 (k + 1), every weight differs, so reading the matrix transposed would
    // give other sums.
    rig.block.SetDataParm(kMatrix, numberArray({5, 5}, m));
    EXPECT_FALSE(rig.block.IsDiagonal());
    const std::vector<double> y = rig.RunFrame(x);
    for (int o = 0; o < 5; ++o)
    {
        double expected = 0.0;
        for (int i = 0; i < 5; ++i)
            expected += m[static_cast<std::size_t>(o + 5 * i)] * x[static_cast<std::size_t>(i)];
        EXPECT_NEAR(y[static_cast<std::size_t>(o)], expected, 1e-14) << "output " << o;
    }
}

// A refused matrix must not change how the kept one is read: a gain vector
// read as a full matrix would index past its five elements.
TEST(MappingMix, RefusedMatrixLeavesTheMixingAsItWas)
{
    ShapedBlockRig<SRC80BBDC3> rig(5, 5, 48000.0);
    rig.Start();
    const std::vector<double> x{1.0, 2.0, 3.0, 4.0, 5.0};
    // Diagonal gains of 2 are in force when the four-value list is refused. Afterwards IsDiagonal
    // still holds and each input comes out doubled.
    rig.block.SetDataParm(kMatrix, numberList({2.0, 2.0, 2.0, 2.0, 2.0}));
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kMatrix, numberList({1.0, 1.0, 1.0, 1.0})); }), "5BE0CCBE");
    EXPECT_TRUE(rig.block.IsDiagonal());
    EXPECT_EQ(rig.RunFrame(x), (std::vector<double>{2.0, 4.0, 6.0, 8.0, 10.0}));

    // A full matrix of ones makes every output the sum 1+2+3+4+5 = 15. The refused 5-by-4 array
    // must not turn it back into a diagonal.
    rig.block.SetDataParm(kMatrix, numberArray({5, 5}, std::vector<double>(25, 1.0)));
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kMatrix, numberArray({5, 4}, {})); }), "5BE0CCBE");
    EXPECT_FALSE(rig.block.IsDiagonal());
    EXPECT_EQ(rig.RunFrame(x), (std::vector<double>(5, 15.0)));
}

TEST(MappingMix, UnevenCountsTakeOneDimensionalMatrices)
{
    ShapedBlockRig<SR5F198C63> fanOut(1, 3, 60.0);
    // With one input, a three-value list gives each output its own gain: 4, -4 and 2.
    fanOut.block.SetDataParm(kMatrix, numberList({1.0, -1.0, 0.5}));
    fanOut.Start();
    EXPECT_EQ(fanOut.RunFrame({4.0}), (std::vector<double>{4.0, -4.0, 2.0}));

    ShapedBlockRig<SR5F198C63> fanIn(3, 1, 60.0);
    // With one output, the list weighs each input: 1*1 + 10*2 + 100*3 = 321.
    fanIn.block.SetDataParm(kMatrix, numberList({1.0, 10.0, 100.0}));
    fanIn.Start();
    EXPECT_EQ(fanIn.RunFrame({1.0, 2.0, 3.0}), (std::vector<double>{321.0}));

    ShapedBlockRig<SR5F198C63> wide(3, 2, 60.0);
    // A 3-to-2 block refuses a plain list and needs a 2-by-3 array, outputs by inputs. Read
    // column-major, its columns are (1,0), (0,1) and (1,1), so output 0 is 1 + 3 = 4 and output 1
    // is 2 + 3 = 5.
    EXPECT_EQ(ThrownText([&] { wide.block.SetDataParm(kMatrix, numberList({1.0, 1.0, 1.0})); }), "5BE0CCBE");
    wide.block.SetDataParm(kMatrix, numberArray({2, 3}, {1.0, 0.0, 0.0, 1.0, 1.0, 1.0}));
    wide.Start();
    EXPECT_EQ(wide.RunFrame({1.0, 2.0, 3.0}), (std::vector<double>{4.0, 5.0}));
}

// Pre-offset in the mix, then the transfer, then post-offset and scale: ((x + B)^2 + C) * S.
TEST(MappingStages, OffsetsAndScaleSurroundTheTransferFunction)
{
    ShapedBlockRig<SR5F198C63> rig(2, 2, 60.0);
    rig.block.SetDataParm(kKinds, "X^2");
    rig.block.SetDataParm(kPreOffsets, numberList({1.0, -1.0}));
    rig.block.SetDataParm(kPostOffsets, numberList({0.5, 2.0}));
    rig.block.SetDataParm(kScales, numberList({2.0, -1.0}));
    rig.Start();
    // Traced: 2 + 1 = 3 and 4 - 1 = 3, squared to 9 and 9; adding 0.5 and 2 gives 9.5 and 11, and
    // scaling by 2 and -1 gives 19 and -11.
    EXPECT_EQ(rig.RunFrame({2.0, 4.0}), (std::vector<double>{19.0, -11.0}));
}

TEST(MappingStages, EachOutputCanHaveItsOwnKind)
{
    ShapedBlockRig<SR5F198C63> rig(2, 2, 60.0);
    // A list of kinds gives each output its own kind, in place of one kind for all.
    rig.block.SetDataParm(kKinds, textList({"LOG2", "X^2"}));
    rig.Start();
    const std::vector<double> y = rig.RunFrame({8.0, 8.0});
    EXPECT_NEAR(y[0], 3.0, 4e-15);
    EXPECT_EQ(y[1], 64.0);
}

// --- Refused values ---

class MappingRefusalTest : public ::testing::TestWithParam<ParameterCase>
{
};

// Five inputs and outputs mixed with gains, squared, offset and scaled; every
// refused value must leave exactly this in force.
TEST_P(MappingRefusalTest, RefusesAndKeepsThePreviousValue)
{
    // Baseline: gains 1..5 on inputs of 1, plus the pre-offset, give 2..6; squared that is 4..36,
    // and minus 1 then halved gives 1.5, 4, 7.5, 12 and 17.5. The offset is added after the gain,
    // since (1+1)*2 squared would make output 1 read 7.5.
    ShapedBlockRig<SR5F198C63> rig(5, 5, 60.0);
    rig.block.SetDataParm(kKinds, "X^2");
    rig.block.SetDataParm(kMatrix, numberList({1.0, 2.0, 3.0, 4.0, 5.0}));
    rig.block.SetDataParm(kPreOffsets, numberList({1.0, 1.0, 1.0, 1.0, 1.0}));
    rig.block.SetDataParm(kPostOffsets, numberList({-1.0, -1.0, -1.0, -1.0, -1.0}));
    rig.block.SetDataParm(kScales, numberList({0.5, 0.5, 0.5, 0.5, 0.5}));
    rig.Start();
    const std::vector<double> x{1.0, 1.0, 1.0, 1.0, 1.0};
    const std::vector<double> before = rig.RunFrame(x);
    EXPECT_EQ(before, (std::vector<double>{1.5, 4.0, 7.5, 12.0, 17.5}));

    // ThrownText gives the text that the call throws. The next frame must then match the baseline
    // to the bit.
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(GetParam().parameter, GetParam().value()); }),
              GetParam().expectedError);
    EXPECT_EQ(rig.RunFrame(x), before);
}

// Kinds are matched exactly, case and blanks included, and a single unknown kind refuses the whole
// list. A kind list of the wrong count or shape, including a 1-by-1 array, shares one text. Matrix
// refusals have their own text, and offset and scale refusals share another.
INSTANTIATE_TEST_SUITE_P(
    Values, MappingRefusalTest,
    ::testing::Values(
        ParameterCase{"KindInLowerCase", kKinds, [] { return textList({"log2"}); }, "8B2A00FB"},
        ParameterCase{"KindWithTrailingBlank", kKinds, [] { return textList({"LOG2 "}); }, "8B2A00FB"},
        ParameterCase{"OneUnknownKindAmongFive", kKinds,
                    [] { return textList({"LINEAR", "LOG", "EXP", "SINE", "ABS"}); }, "8B2A00FB"},
        ParameterCase{"KindsAsNumbers", kKinds, [] { return numberList({0.0}); }, "8B2A00FB"},
        ParameterCase{"TwoKindsForFiveOutputs", kKinds, [] { return textList({"LOG2", "X^2"}); }, "E18516B8"},
        ParameterCase{"NoKinds", kKinds, [] { return textList({}); }, "E18516B8"},
        ParameterCase{"KindsInTwoDimensions", kKinds,
                    [] {
                        auto kinds = std::make_unique<SRDataObject>(SRDataObject::Dimensions{1, 1}, SRDataTypeString);
                        kinds->Strings()[0] = "LOG";
                        return kinds;
                    },
                    "E18516B8"},
        ParameterCase{"FourGains", kMatrix, [] { return numberList({1.0, 1.0, 1.0, 1.0}); }, "5BE0CCBE"},
        ParameterCase{"MatrixWithoutDimensions", kMatrix, [] { return numberArray({}, {}); }, "5BE0CCBE"},
        ParameterCase{"MatrixOfTexts", kMatrix, [] { return textList({"1", "1", "1", "1", "1"}); }, "5BE0CCBE"},
        ParameterCase{"ScalesOfWrongLength", kScales, [] { return numberList({1.0, 1.0, 1.0, 1.0}); }, "2A35FFC8"},
        ParameterCase{"ScalesOfTexts", kScales, [] { return textList({"1", "1", "1", "1", "1"}); }, "2A35FFC8"},
        ParameterCase{"PreOffsetsInTwoDimensions", kPreOffsets, [] { return numberArray({5, 1}, {}); }, "2A35FFC8"},
        ParameterCase{"EmptyPostOffsets", kPostOffsets, [] { return numberList({}); }, "2A35FFC8"}),
    caseName);

TEST(MappingConstruction, StartsReadyWithEveryParameterSet)
{
    // Built from a two-input, three-output record, the block is ready at once, with none of its
    // five parameters pending. GetParameterNames lists the keys in ascending order.
    SR5F198C63 block(makeRecord(2, 3));
    EXPECT_EQ(block.GetNotReadyReason(), nullptr);
    EXPECT_EQ(block.GetParameterNames(),
              (std::vector<std::string>{"18DB4931", "1EE73345", "6A4C7B34", "7D3D5A0D", "AE438A65"}));
    for (const char* name : {kKinds, kMatrix, kPreOffsets, kScales, kPostOffsets})
        EXPECT_FALSE(block.IsDataParmPending(name)) << name;
    // A record of 16385 inputs is refused in the constructor with a plain message rather than a
    // key.
    EXPECT_EQ(ThrownText([] { SR5F198C63 block(makeRecord(16385, 1)); }),
              "Number of input/output channels out of range.");
}
} // namespace
