// The hits of the user's actions in MivoHost, as the analytics service receives them.

#include "HostUsageEvents.h"

#include "NamedCase.h"
#include "UsageHitExpectations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Each case gives a usage code and its text, together with the fields the built hit is expected to
// carry.
class HostUsageHit : public testing::TestWithParam<UsageHitCase> {};

} // namespace

TEST_P(HostUsageHit, CarriesItsNamesAndTheStandAloneFields)
{
    const UsageHitCase& c = GetParam();
    // makeHostUsageHit gives an empty optional for codes it does not build on its own. Every case
    // here expects a hit, so an empty result stops the test before the fields are checked.
    const std::optional<UsageEventRecord> hit = makeHostUsageHit(c.code, c.text);
    ASSERT_TRUE(hit.has_value());
    expectStandAloneHit(*hit, c);
}

// Codes 3, 4, 6, 12 and 13 expect their text back unchanged. Codes 7 to 11 expect none of it, as
// the text "ignored" for code 7 shows. Code 2 alone leaves the category and action empty.
INSTANTIATE_TEST_SUITE_P(
    Codes, HostUsageHit,
    testing::Values(
        UsageHitCase{{"SettingsTab"}, 2, "", "", "", "", "SettingsTab"},
        UsageHitCase{{"FileChosen"}, 3, "0", "Specific Actions", "File Chosen", "0", ""},
        UsageHitCase{{"FileDropped"}, 4, "2", "Specific Actions", "File Dropped", "2", ""},
        UsageHitCase{{"FileScanned"}, 6, "1", "Specific Actions", "File Scanned", "1", ""},
        UsageHitCase{{"ChooseSourceFolder"}, 7, "ignored", "Specific Actions", "Choose Source Folder", "", ""},
        UsageHitCase{{"RevealSourceFolder"}, 8, "", "Specific Actions", "Reveal Source Folder", "", ""},
        UsageHitCase{{"ChooseDestinationFolder"}, 9, "", "Specific Actions", "Choose Destination Folder", "", ""},
        UsageHitCase{{"RevealDestinationFolder"}, 10, "", "Specific Actions", "Reveal Destination Folder", "", ""},
        UsageHitCase{{"ChooseTempFolder"}, 11, "", "Specific Actions", "Choose Temp Folder", "", ""},
        UsageHitCase{{"ChosenDroppedFileRejected"}, 12, "Mix.mp3: not an audio file", "Specific Actions",
                "Chosen/Dropped File Rejected", "Mix.mp3: not an audio file", ""},
        UsageHitCase{{"ScannedFileRejected"}, 13, "48000 Hz only", "Specific Actions", "Scanned File Rejected",
                "48000 Hz only", ""}),
    mivotest::CaseName());

// Codes 0, 1 and 5 sit among the known codes yet give no hit here. The same holds for 14 and -1,
// outside the 2–13 span the suite above covers.
TEST(HostUsageHits, ComposedAndUnknownCodesGiveNoHitHere)
{
    for (const std::int32_t code : {0, 1, 5, 14, -1}) {
        // Streaming the code names the case that failed.
        EXPECT_FALSE(makeHostUsageHit(code, "2").has_value()) << code;
    }
}
