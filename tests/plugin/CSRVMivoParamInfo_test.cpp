/*
 * Checks the parameter table's answers: ids start at kValueIndexBase and cover eight descriptors,
 * and a descriptor maps normalised values to plain ones and back. An id outside the table gets its
 * argument back unchanged, and a table built with the argument 1 is empty. Factory preset maps
 * come out as copies whose entries point at the same presets.
 */
#include "CSRVMivoParamInfo.h"
#include "ProductParameters.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(CSRVMivoParamInfo, AnswersForTheEightParametersOfThisBuild)
{
    CSRVMivoParamInfo info;
    EXPECT_EQ(info.GetFirstParameterId(), kValueIndexBase);
    EXPECT_EQ(info.GetParameterCount(), 8);
    EXPECT_EQ(info.GetNumParameters(), 8);
    EXPECT_EQ(info.GetGroupName(), "");
    EXPECT_FALSE(info.ReservedSlot2());
    EXPECT_FALSE(info.ReservedSlot3());

    ASSERT_NE(info.GetDescriptor(kValueIndexBase), nullptr);
    EXPECT_EQ(info.GetDescriptor(kValueIndexBase)->name, "Target");
    ASSERT_NE(info.GetDescriptor(kValueIndexBase + 7), nullptr);
    EXPECT_EQ(info.GetDescriptor(kValueIndexBase + 7)->name, "Surr. Ch. Order");
    // One below the first id and one past the eighth both fall outside the table and give null.
    EXPECT_EQ(info.GetDescriptor(kValueIndexBase - 1), nullptr);
    EXPECT_EQ(info.GetDescriptor(kValueIndexBase + 8), nullptr);
}

TEST(CSRVMivoParamInfo, IdEightIsTheChannelOrderOnlyInTheAaxBuild)
{
    CSRVMivoParamInfo info;
    const ParamDescriptor* descriptor = info.GetDescriptor(8);
    // When kValueIndexBase is 0 the ids run 0 to 7 and 8 is one past the end; otherwise they run 1
    // to 8 and 8 is the last descriptor.
    if (kValueIndexBase == 0)
    {
        EXPECT_EQ(descriptor, nullptr);
    }
    else
    {
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->name, "Surr. Ch. Order");
    }
}

TEST(CSRVMivoParamInfo, MapsThroughTheDescriptorOrPassesTheArgument)
{
    CSRVMivoParamInfo info;
    const int target = parameterId(ParamTarget);
    // Normalised 0.4 maps to -24 plain on Target and back again; a plain -100 gives normalised 0.
    EXPECT_FLOAT_EQ(info.NormalisedToPlain(target, 0.4f), -24.0f);
    EXPECT_FLOAT_EQ(info.PlainToNormalised(target, -24.0f), 0.4f);
    EXPECT_FLOAT_EQ(info.PlainToNormalised(target, -100.0f), 0.0f);
    // Normalised 1 on the channel order gives plain 2, the last of its three positions.
    EXPECT_EQ(info.NormalisedToPlain(parameterId(ParamSurroundChannelOrder), 1.0f), 2.0f);

    // An id with no descriptor returns the value unchanged in both directions.
    const int none = kValueIndexBase + 8;
    EXPECT_EQ(info.NormalisedToPlain(none, 0.4f), 0.4f);
    EXPECT_EQ(info.PlainToNormalised(none, -24.0f), -24.0f);
}

TEST(CSRVMivoParamInfo, EmptyTableHasNoDescriptorsAndFirstIdZero)
{
    // The argument 1 builds the table without descriptors or presets; GetNumParameters still
    // answers 8, apart from the descriptor count.
    CSRVMivoParamInfo info(1);
    EXPECT_EQ(info.GetParameterCount(), 0);
    EXPECT_EQ(info.GetFirstParameterId(), 0);
    EXPECT_EQ(info.GetNumParameters(), 8);
    EXPECT_EQ(info.GetDescriptor(kValueIndexBase), nullptr);
    EXPECT_TRUE(info.GetFactoryPresets().empty());
}

TEST(CSRVMivoParamInfo, FactoryPresetCopiesShareThePresets)
{
    CSRVMivoParamInfo info;
    FactoryPresetMap first = info.GetFactoryPresets();
    const FactoryPresetMap second = info.GetFactoryPresets();
    ASSERT_EQ(first.size(), 10u);
    // Both copies hold the same pointer for preset 3, so the presets themselves are shared, not
    // duplicated.
    EXPECT_EQ(first.at(3).get(), second.at(3).get());
    EXPECT_EQ(first.at(3)->name, "EBU R128 Normal");

    // The map is a copy: dropping an entry from it leaves the table's map whole.
    first.erase(3);
    EXPECT_EQ(info.GetFactoryPresets().size(), 10u);
}
} // namespace
