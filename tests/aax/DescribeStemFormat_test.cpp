// The description's functions called directly, for what no host can reach through the entry
// points: a stem format outside the three components, and a missing collection.
#include "AAXMivo_Describe.h"
#include "HostAssertions.h"
#include "NamedCase.h"
#include "RecordingDescription.h"
#include "RecordingHostServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* kUnknownStemFormat =
    "inStemFormat == AAX_eStemFormat_Mono || inStemFormat == AAX_eStemFormat_Stereo || "
    "inStemFormat == AAX_eStemFormat_5_1";

// The library's assertion service is this test's recorder while the fixture lives.
class DirectDescription : public testing::Test {
protected:
    DirectDescription() { mivoaax::setHostServices(&services); }
    ~DirectDescription() override { mivoaax::setHostServices(nullptr); }

    // The calls DescribeStemFormat makes on a fresh component descriptor of the record.
    std::vector<std::string> describe(mivoaax::StemFormat format)
    {
        mivoaax::IComponentDescriptor* component = record.newComponentDescriptor("effect", "test");
        services.attach(&record.log());
        aaxmivo::DescribeStemFormat(format, *component);
        services.attach(nullptr);
        std::vector<std::string> texts = record.log().texts();
        texts.erase(texts.begin()); // the test's own NewComponentDescriptor
        return texts;
    }

    fakeaax::RecordingHostServices services;
    fakeaax::DescriptionRecord record;
};

struct UnknownFormat : mivotest::NamedCase {
    mivoaax::StemFormat format;
};

class UnknownStemFormat : public DirectDescription, public testing::WithParamInterface<UnknownFormat> {};

// Reported once, then audio fields and private data only: no meter list, property or render
// procedure is taken from the tables of the known formats.
TEST_P(UnknownStemFormat, IsReportedAndGetsNoMetersPropertiesOrProcedure)
{
    const std::string report = "host.HandleAssertion(AAXMivo_Describe.cpp, \"" + std::string(kUnknownStemFormat) + "\", 1)";
    EXPECT_THAT(describe(GetParam().format),
                testing::ElementsAre(report, "component1.AddAudioIn(2)", "component1.AddAudioOut(3)",
                                     "component1.AddAudioBufferLength(4)", "component1.AddPrivateData(0, 4, 1)",
                                     "component1.AddPrivateData(1, 8, 1)", "component1.NewPropertyMap() -> map1"));
    ASSERT_EQ(services.reports().size(), 1u);
    EXPECT_EQ(services.reports()[0].condition, kUnknownStemFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, UnknownStemFormat,
    testing::Values(UnknownFormat{{"Zero"}, 0}, UnknownFormat{{"TwoChannelsWithoutLayout"}, 2},
                    UnknownFormat{{"MonoCountWithStereoLayout"}, 0x10001}, UnknownFormat{{"SixChannelsWithoutLayout"}, 6},
                    UnknownFormat{{"SevenPointOne"}, 0x70008}, UnknownFormat{{"Negative"}, -1},
                    UnknownFormat{{"HighestPositive"}, 0x7FFFFFFF}),
    mivotest::CaseName());

TEST_F(DirectDescription, UnknownFormatWithoutPropertyMapReportsBoth)
{
    fakeaax::DescriptionRecord refusing({{{"component.NewPropertyMap", 1}}});
    mivoaax::IComponentDescriptor* component = refusing.newComponentDescriptor("effect", "test");
    aaxmivo::DescribeStemFormat(0x70008, *component);
    std::vector<std::string> conditions;
    for (const fakeaax::AssertionReport& report : services.reports()) {
        conditions.push_back(report.condition);
    }
    EXPECT_EQ(conditions, (std::vector<std::string>{kUnknownStemFormat, "properties"}));
}

TEST_F(DirectDescription, NoCollectionIsANullObject)
{
    EXPECT_EQ(aaxmivo::GetEffectDescriptions(nullptr), mivoaax::kErrorNullObject);
    EXPECT_TRUE(services.reports().empty());
}

} // namespace
