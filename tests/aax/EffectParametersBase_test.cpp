// The layer's effect-parameters base as a host drives it: parameters with their tapers and
// displays, value requests answered by the host, touch and release, and the default chunk.
#include "AAX_CEffectParameters.h"
#include "HostedEffect.h"
#include "NamedCase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using mivoaax::ParameterType;
using mivoaax::ParameterValueKind;

// An effect with one parameter of each form the layer makes.
class PlainEffect : public mivoaax::AAX_CEffectParameters {
protected:
    // Runs when the host initializes the effect and adds the three parameters in the order the
    // tests rely on. That order gives the index of "mode" (2), the order in the parameter list and
    // the line order of the default chunk.
    mivoaax::Result EffectInit() override
    {
        // The default is false, so the normalised default is 0.0. The host reads "bypass" below
        // one half and "on" from one half up.
        parameterManager().add(mivoaax::makeBooleanParameter(mivoaax::kMasterBypassID, "Master Bypass", false,
                                                             "bypass", "on", true));
        // The default is -24 dB on a range of -32 to -12 dB. Its normalised default is (-24 + 32)
        // / 20 = 0.4, and the host reports 128 steps.
        parameterManager().add(mivoaax::makeFloatParameter("gain", "Gain", -24.0f, -32.0f, -12.0f, true));
        // The default is index 1 of three labels, which normalises to 0.5. Values snap to the
        // nearest of 0, 0.5 and 1. This is the only parameter that is not automatable.
        parameterManager().add(mivoaax::makeStateParameter("mode", "Mode", 1, {"low", "mid", "high"}, false));
        return mivoaax::kSuccess;
    }
};

// An effect with no parameters at all: the layer's defaults.
class EmptyEffect : public mivoaax::AAX_CEffectParameters {};

// Each test gets a freshly initialized PlainEffect, so every value starts at its default. Tests
// that need their own script or no automation build a HostedEffect themselves instead.
class PlainEffectHost : public testing::Test {
protected:
    explicit PlainEffectHost(fakeaax::EffectHostSetup setup = {})
        : host(fakeaax::makeInstance<PlainEffect>(), std::move(setup))
    {
        // Initializing runs EffectInit, so the parameters exist before any test body asks about
        // them.
        EXPECT_EQ(host.initialize(), mivoaax::kSuccess);
    }

    // This is the interface the host calls, so tests can call the effect exactly as a host would.
    mivoaax::IEffectParameters& effect() { return host.effect(); }

    fakeaax::HostedEffect host;
};

// One parameter's expected answers to every question a host asks about it.
struct DescriptionCase : mivotest::NamedCase {
    std::string id;
    std::string parameterName;
    ParameterValueKind kind;
    ParameterType type;
    std::int32_t steps;
    bool automatable;
    double defaultNormalized;
    // Pairs of a normalised value and the text the host should show for it, including values
    // outside 0 to 1.
    std::vector<std::pair<double, std::string>> texts; // normalised value -> its display text
};

class ParameterDescription : public PlainEffectHost, public testing::WithParamInterface<DescriptionCase> {};

// Each getter's output starts at a value that differs from the expected one. A call that writes
// nothing therefore fails instead of passing by chance.
TEST_P(ParameterDescription, AnswersTheHostsQuestions)
{
    const DescriptionCase& c = GetParam();
    const char* id = c.id.c_str();
    ParameterValueKind kind{};
    ParameterType type{};
    std::int32_t steps = 0;
    // This starts at the opposite of the expected flag for that reason.
    bool automatable = !c.automatable;
    double defaultValue = -1.0;
    ASSERT_EQ(effect().GetParameterValueKind(id, &kind), mivoaax::kSuccess);
    EXPECT_EQ(kind, c.kind);
    effect().GetParameterType(id, &type);
    EXPECT_EQ(type, c.type);
    effect().GetParameterNumberOfSteps(id, &steps);
    EXPECT_EQ(steps, c.steps);
    effect().GetParameterIsAutomatable(id, &automatable);
    EXPECT_EQ(automatable, c.automatable);
    effect().GetParameterDefaultNormalizedValue(id, &defaultValue);
    EXPECT_DOUBLE_EQ(defaultValue, c.defaultNormalized);
    // No value has been set yet, so the stored value must equal the normalised default exactly.
    EXPECT_EQ(host.value(c.id), c.defaultNormalized);
    EXPECT_EQ(host.parameterName(c.id), c.parameterName);
    for (const auto& [normalized, text] : c.texts) {
        EXPECT_EQ(host.valueText(c.id, normalized), text) << normalized;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParameterDescription,
    testing::Values(
        DescriptionCase{{"Boolean"}, "MasterBypassID", "Master Bypass", ParameterValueKind::Boolean,
                        ParameterType::Discrete, 2, true, 0.0, {{0.0, "bypass"}, {0.49, "bypass"}, {0.5, "on"}, {1.0, "on"}}},
        // -32 + 20 n dB, two decimals; values outside 0 to 1 read as the ends.
        DescriptionCase{{"Float"}, "gain", "Gain", ParameterValueKind::Float, ParameterType::Continuous, 128, true, 0.4,
                        {{0.0, "-32.00"}, {0.4, "-24.00"}, {0.525, "-21.50"}, {1.0, "-12.00"}, {7.0, "-12.00"},
                         {-1.0, "-32.00"}}},
        DescriptionCase{{"State"}, "mode", "Mode", ParameterValueKind::Integer, ParameterType::Discrete, 3, false, 0.5,
                        {{0.0, "low"}, {0.24, "low"}, {0.26, "mid"}, {0.74, "mid"}, {0.76, "high"}, {1.0, "high"}}}),
    mivotest::CaseName());

// Lookups use the identifier, not the display name.
TEST_F(PlainEffectHost, ListsItsParametersInTheOrderTheyWereAdded)
{
    EXPECT_THAT(host.parameterIds(), testing::ElementsAre("MasterBypassID", "gain", "mode"));
    std::int32_t index = -1;
    EXPECT_EQ(effect().GetParameterIndex("mode", &index), mivoaax::kSuccess);
    EXPECT_EQ(index, 2);
    // "Mode" is only the display name, and the lookup by identifier is case-sensitive, so it is
    // unknown.
    EXPECT_EQ(effect().GetParameterIndex("Mode", &index), mivoaax::kErrorUnknownParameter);
    EXPECT_EQ(host.masterBypassId(), "MasterBypassID");
}

// A value the host hands in and the value the effect keeps for it.
struct StoredCase : mivotest::NamedCase {
    std::string id;
    double given;
    double stored;
};

class StoredValue : public PlainEffectHost, public testing::WithParamInterface<StoredCase> {};

// The host's value is clamped to 0 to 1 and placed on the parameter's taper.
TEST_P(StoredValue, LiesOnTheTaper)
{
    // UpdateParameterNormalizedValue is the host's answer path, so the value is kept at once, with
    // no request to the host.
    const StoredCase& c = GetParam();
    EXPECT_EQ(effect().UpdateParameterNormalizedValue(c.id.c_str(), c.given, mivoaax::ParameterUpdateSource::Automation),
              mivoaax::kSuccess);
    EXPECT_EQ(host.value(c.id), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredValue,
    testing::Values(StoredCase{{"BooleanBelowHalf"}, "MasterBypassID", 0.49, 0.0},
                    StoredCase{{"BooleanAtHalf"}, "MasterBypassID", 0.5, 1.0},
                    StoredCase{{"BooleanAboveOne"}, "MasterBypassID", 3.0, 1.0},
                    StoredCase{{"FloatKeptAsGiven"}, "gain", 0.3, 0.3},
                    StoredCase{{"FloatBelowZero"}, "gain", -0.5, 0.0},
                    StoredCase{{"FloatAboveOne"}, "gain", 1.5, 1.0},
                    StoredCase{{"FloatInfinity"}, "gain", std::numeric_limits<double>::infinity(), 1.0},
                    StoredCase{{"StateRoundsDown"}, "mode", 0.2, 0.0},
                    StoredCase{{"StateRoundsUp"}, "mode", 0.3, 0.5},
                    StoredCase{{"StateTop"}, "mode", 0.9, 1.0}),
    mivotest::CaseName());

// The expected text, the result, and the normalised value, which is only checked on success.
struct TextCase : mivotest::NamedCase {
    std::string id;
    std::string text;
    mivoaax::Result result;
    double normalized; // when read
};

class TypedText : public PlainEffectHost, public testing::WithParamInterface<TextCase> {};

TEST_P(TypedText, ReadsThroughTheDisplay)
{
    // The output starts at -1, so a refusal must leave it untouched.
    const TextCase& c = GetParam();
    double normalized = -1.0;
    EXPECT_EQ(effect().GetParameterValueFromString(c.id.c_str(), &normalized, c.text.c_str()), c.result);
    EXPECT_DOUBLE_EQ(normalized, c.result == mivoaax::kSuccess ? c.normalized : -1.0);
}

// "-22.5" gives (-22.5 + 32) / 20 = 0.475 and " -17 " gives 15 / 20 = 0.75, since surrounding
// blanks are allowed. "0" lies above -12 and clamps to 1. Boolean and state texts must match a
// label exactly, so "On" and the index "2" are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedText,
    testing::Values(TextCase{{"Number"}, "gain", "-22.5", mivoaax::kSuccess, 0.475},
                    TextCase{{"NumberWithBlanksAndPlus"}, "gain", "  +-0", mivoaax::kErrorValueText, 0.0},
                    TextCase{{"NumberWithBlanks"}, "gain", " -17 ", mivoaax::kSuccess, 0.75},
                    TextCase{{"NumberBeyondTheRange"}, "gain", "0", mivoaax::kSuccess, 1.0},
                    TextCase{{"DecimalComma"}, "gain", "-22,5", mivoaax::kErrorValueText, 0.0},
                    TextCase{{"NotANumber"}, "gain", "nan", mivoaax::kErrorValueText, 0.0},
                    TextCase{{"Empty"}, "gain", "", mivoaax::kErrorValueText, 0.0},
                    TextCase{{"BooleanOn"}, "MasterBypassID", "on", mivoaax::kSuccess, 1.0},
                    TextCase{{"BooleanBypass"}, "MasterBypassID", "bypass", mivoaax::kSuccess, 0.0},
                    TextCase{{"BooleanOther"}, "MasterBypassID", "On", mivoaax::kErrorValueText, 0.0},
                    TextCase{{"StateLabel"}, "mode", "high", mivoaax::kSuccess, 1.0},
                    TextCase{{"StateUnknown"}, "mode", "2", mivoaax::kErrorValueText, 0.0},
                    TextCase{{"UnknownParameter"}, "volume", "1", mivoaax::kErrorUnknownParameter, 0.0}),
    mivotest::CaseName());

// The third argument is the host's maximum length. "-24.00" cut to 4 characters is "-24.", and a
// length of 0 gives an empty text. An unknown identifier gives no text at all.
TEST_F(PlainEffectHost, CutsValueTextsToTheHostsLength)
{
    EXPECT_EQ(host.valueText("gain", 0.4, 4), "-24.");
    EXPECT_EQ(host.valueText("MasterBypassID", 0.0, 0), "");
    EXPECT_EQ(host.valueText("volume", 0.0), std::nullopt);
}

// A value the effect sets goes to the host; the effect's value changes only with the host's answer.
TEST_F(PlainEffectHost, SetValuesWaitForTheHostsAnswer)
{
    // Setting only posts a request to the host. The mode value 1.7 goes out clamped to 1, and both
    // stored values stay at their defaults until the host answers.
    EXPECT_EQ(effect().SetParameterNormalizedValue("gain", 0.75), mivoaax::kSuccess);
    EXPECT_EQ(effect().SetParameterNormalizedValue("mode", 1.7), mivoaax::kSuccess);
    EXPECT_EQ(host.value("gain"), 0.4);
    EXPECT_EQ(host.value("mode"), 0.5);
    EXPECT_THAT(host.log().texts(), testing::ElementsAre("automation.PostSetValueRequest(\"gain\", 0.75)",
                                                         "automation.PostSetValueRequest(\"mode\", 1)"));
    // Pump answers the two queued requests, and only then do the stored values change.
    EXPECT_EQ(host.pump(), 2);
    EXPECT_EQ(host.value("gain"), 0.75);
    EXPECT_EQ(host.value("mode"), 1.0);
}

// A refused call must post nothing to the host and leave the value at its default of 0.4.
TEST_F(PlainEffectHost, RefusesNotANumberAndUnknownIdentifiers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(effect().SetParameterNormalizedValue("gain", nan), mivoaax::kErrorInvalidValue);
    EXPECT_EQ(effect().UpdateParameterNormalizedValue("gain", nan, mivoaax::ParameterUpdateSource::Automation),
              mivoaax::kErrorInvalidValue);
    EXPECT_EQ(effect().SetParameterNormalizedValue("volume", 0.5), mivoaax::kErrorUnknownParameter);
    EXPECT_EQ(effect().UpdateParameterNormalizedValue("volume", 0.5, mivoaax::ParameterUpdateSource::Automation),
              mivoaax::kErrorUnknownParameter);
    EXPECT_EQ(effect().TouchParameter("volume"), mivoaax::kErrorUnknownParameter);
    double value = -1.0;
    EXPECT_EQ(effect().GetParameterNormalizedValue("volume", &value), mivoaax::kErrorUnknownParameter);
    EXPECT_TRUE(host.requests().empty());
    EXPECT_EQ(host.value("gain"), 0.4);
}

// Touch, set and release each reach the host's automation as a request, in the order the effect
// made them.
TEST_F(PlainEffectHost, TouchAndReleaseReachTheHostsAutomation)
{
    EXPECT_EQ(effect().TouchParameter("gain"), mivoaax::kSuccess);
    EXPECT_EQ(effect().SetParameterNormalizedValue("gain", 0.5), mivoaax::kSuccess);
    EXPECT_EQ(effect().ReleaseParameter("gain"), mivoaax::kSuccess);
    EXPECT_THAT(host.log().texts(),
                testing::ElementsAre("automation.PostTouchRequest(\"gain\")",
                                     "automation.PostSetValueRequest(\"gain\", 0.5)",
                                     "automation.PostReleaseRequest(\"gain\")"));
}

// A host refusing a request leaves the value as it was, and the effect hears the refusal.
TEST(EffectParametersBase, AHostRefusalReachesTheEffect)
{
    fakeaax::EffectHostSetup setup;
    // The script makes the host answer -7 to the set-value request. The effect passes that result
    // back to its caller unchanged.
    setup.script = {{{"automation.PostSetValueRequest", 1, -7}}};
    fakeaax::HostedEffect host(fakeaax::makeInstance<PlainEffect>(), setup);
    host.initialize();
    EXPECT_EQ(host.effect().SetParameterNormalizedValue("gain", 0.9), -7);
    // A refused request is not queued, so pump has nothing to answer and the value stays 0.4.
    EXPECT_EQ(host.pump(), 0);
    EXPECT_EQ(host.value("gain"), 0.4);
}

// Without the host's automation nobody would answer a request: the value is taken at once.
TEST(EffectParametersBase, WithoutAutomationValuesAreTakenAtOnce)
{
    fakeaax::EffectHostSetup setup;
    // With automation turned off, setting stores the value directly, so 2.0 is kept clamped to 1.
    // Touch and release still succeed but post nothing.
    setup.automation = false;
    fakeaax::HostedEffect host(fakeaax::makeInstance<PlainEffect>(), setup);
    host.initialize();
    EXPECT_EQ(host.effect().SetParameterNormalizedValue("gain", 2.0), mivoaax::kSuccess);
    EXPECT_EQ(host.value("gain"), 1.0);
    EXPECT_EQ(host.effect().TouchParameter("gain"), mivoaax::kSuccess);
    EXPECT_EQ(host.effect().ReleaseParameter("gain"), mivoaax::kSuccess);
    EXPECT_EQ(host.log().count("PostSetValueRequest") + host.log().count("PostTouchRequest"), 0);
}

// An effect that adds no parameters answers with the layer's defaults.
TEST(EffectParametersBase, AnEffectWithoutParametersNamesNoBypass)
{
    fakeaax::HostedEffect host(fakeaax::makeInstance<EmptyEffect>());
    EXPECT_EQ(host.initialize(), mivoaax::kSuccess);
    EXPECT_TRUE(host.parameterIds().empty());
    // The buffer starts non-empty to show that the call clears it, even though it fails.
    char id[16] = "x";
    EXPECT_EQ(host.effect().GetMasterBypassParameter(id, sizeof id), mivoaax::kErrorUnknownParameter);
    EXPECT_STREQ(id, "");
    // The default notification handler accepts any notification.
    EXPECT_EQ(host.effect().NotificationReceived(mivoaax::kNotificationTrackName, "Track", 5), mivoaax::kSuccess);
}

// ---- The default chunk ----

TEST_F(PlainEffectHost, DefaultChunkHoldsEveryValueAndRestoresIt)
{
    // There is exactly one chunk, with the identifier "prmv".
    std::int32_t chunks = 0;
    mivoaax::ChunkId id = 0;
    EXPECT_EQ(effect().GetNumberOfChunks(&chunks), mivoaax::kSuccess);
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(effect().GetChunkIDFromIndex(0, &id), mivoaax::kSuccess);
    EXPECT_EQ(id, mivoaax::fourCharCode("prmv"));

    // A value with every bit of a double in use survives.
    const double third = 1.0 / 3.0;
    // One third needs 16 significant digits, and the chunk text holds enough digits to read back
    // the identical double.
    effect().UpdateParameterNormalizedValue("gain", third, mivoaax::ParameterUpdateSource::Automation);
    const fakeaax::TakenChunk chunk = host.takeChunk(id);
    ASSERT_EQ(chunk.result, mivoaax::kSuccess);
    EXPECT_EQ(chunk.bytes.size(), chunk.announcedSize);
    EXPECT_EQ(chunk.name(), "Parameter Values");
    // The chunk text has one line per parameter in order, with the identifier, a blank and the
    // normalised value.
    EXPECT_EQ(chunk.bytes, "MasterBypassID 0\ngain 0.3333333333333333\nmode 0.5\n");
    // A chunk compares equal only while every current value matches it.
    EXPECT_EQ(host.compareChunk(id, chunk.bytes), std::make_pair(mivoaax::kSuccess, true));

    effect().UpdateParameterNormalizedValue("gain", 0.9, mivoaax::ParameterUpdateSource::Automation);
    effect().UpdateParameterNormalizedValue("MasterBypassID", 1.0, mivoaax::ParameterUpdateSource::Automation);
    EXPECT_EQ(host.compareChunk(id, chunk.bytes), std::make_pair(mivoaax::kSuccess, false));

    // Restoring goes through the host like any value the effect sets.
    EXPECT_EQ(host.setChunk(id, chunk.bytes), mivoaax::kSuccess);
    // Setting the chunk posts one request per line, three in all. The values return only once pump
    // answers them.
    EXPECT_EQ(host.pump(), 3);
    EXPECT_EQ(host.value("gain"), third);
    EXPECT_EQ(host.value("MasterBypassID"), 0.0);
    EXPECT_EQ(host.compareChunk(id, chunk.bytes), std::make_pair(mivoaax::kSuccess, true));
}

// A chunk identifier with bytes that must not be accepted.
struct BadChunkCase : mivotest::NamedCase {
    mivoaax::ChunkId id;
    std::string bytes;
};

class UnreadableDefaultChunk : public PlainEffectHost, public testing::WithParamInterface<BadChunkCase> {};

// Nothing of a chunk that does not read is set, and it never compares equal.
TEST_P(UnreadableDefaultChunk, SetsNothingAndIsNeverEqual)
{
    // The readable first line "gain 0.5" is not applied either: the whole chunk is refused before
    // any request goes out. Comparing still succeeds but reports unequal.
    const BadChunkCase& c = GetParam();
    EXPECT_EQ(host.setChunk(c.id, c.bytes), mivoaax::kErrorStateChunk);
    EXPECT_TRUE(host.requests().empty());
    EXPECT_EQ(host.compareChunk(c.id, c.bytes), std::make_pair(mivoaax::kSuccess, false));
}

// A line is refused when its value is missing, not a number or followed by other text, or when it
// has no identifier. An identifier other than "prmv" is refused too.
INSTANTIATE_TEST_SUITE_P(
    Chunks, UnreadableDefaultChunk,
    testing::Values(BadChunkCase{{"ValueMissingInTheLastLine"}, mivoaax::fourCharCode("prmv"), "gain 0.5\nmode\n"},
                    BadChunkCase{{"ValueNotANumber"}, mivoaax::fourCharCode("prmv"), "gain 0.5\nmode nan\n"},
                    BadChunkCase{{"TrailingText"}, mivoaax::fourCharCode("prmv"), "gain 0.5x\n"},
                    BadChunkCase{{"NoIdentifier"}, mivoaax::fourCharCode("prmv"), " 0.5\n"},
                    BadChunkCase{{"AnotherChunk"}, mivoaax::fourCharCode("stch"), "gain 0.5\n"}),
    mivotest::CaseName());

// The data made for GetChunkSize is what GetChunk hands out, whatever changed in between.
TEST_F(PlainEffectHost, DefaultChunkKeepsTheSizeItAnnounced)
{
    // The callback runs between the size query and the fetch. The fetched bytes still show the
    // value from the time of the size query, gain 0.4.
    const fakeaax::TakenChunk chunk = host.takeChunk(mivoaax::fourCharCode("prmv"), [&] {
        effect().UpdateParameterNormalizedValue("gain", 0.123456789, mivoaax::ParameterUpdateSource::Automation);
    });
    ASSERT_EQ(chunk.result, mivoaax::kSuccess);
    EXPECT_EQ(chunk.bytes, "MasterBypassID 0\ngain 0.4\nmode 0.5\n");
    // A record with less space than the chunk is refused and left as it was.
    unsigned char space[4] = {};
    // The record offers 4 bytes, which is less than the chunk needs.
    mivoaax::ChunkRecord small;
    small.sizeInBytes = sizeof space;
    small.data = space;
    EXPECT_EQ(effect().GetChunk(mivoaax::fourCharCode("prmv"), &small), mivoaax::kErrorChunkSpace);
    // After the refusal, the record's size and chunk identifier are left as they were.
    EXPECT_EQ(small.sizeInBytes, 4);
    EXPECT_EQ(small.chunkId, 0u);
}

} // namespace
