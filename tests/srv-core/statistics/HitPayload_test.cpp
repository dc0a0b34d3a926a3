/*
 * Checks how buildHitPayload turns a usage record and the client's texts into a percent-encoded
 * query string. Each parameterized case starts from a default record with a few edits. It pairs
 * that record with the plug-in client or a variant of it, and compares the payload, minus its
 * trailing cache buster, to an exact string. An empty expectation means no payload at all. The
 * remaining tests compare against percentEncode of the plain list, check that two payloads still
 * differ under a fixed random source, and check how the user-agent fragment is escaped.
 */
#include "HitPayload.h"

#include "PercentEncode.h"
#include "RandomSource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

namespace
{
// A plug-in client in a host that reports a version, with every text set.
ClientPayloadTexts pluginClient()
{
    // Every text is non-empty except the user id, so a case that clears one shows what that text
    // alone adds; the user-agent fragment already carries its own leading "&ua=" parameter name.
    return ClientPayloadTexts{.trackingId = "YB-58164095-4",
                              .clientId = "1-2-3",
                              .userId = "",
                              .appName = "Mv6n",
                              .appVersion = "1.0.2",
                              .hostName = "Reaper",
                              .hostVersion = "7.1",
                              .plugInFormat = "VST2",
                              .bitness = "64b",
                              .channelConfiguration = "5.1",
                              .userAgentFragment = "&ua=Mozilla / 5.0 (Windows NT 10.0)"};
}

// Starts from a default-constructed record, so every field a case leaves alone keeps its default;
// the default flags are what give kFormatDimensions in most cases.
template <class Edit>
UsageEventRecord record(Edit edit)
{
    UsageEventRecord hit;
    edit(hit);
    return hit;
}

// Copies the full plug-in client and changes only what the edit touches.
template <class Edit>
ClientPayloadTexts pluginClientWith(Edit edit)
{
    ClientPayloadTexts client = pluginClient();
    edit(client);
    return client;
}

// The head of every event hit that keeps the client's ids; screen views and cases with their own
// ids spell their head out.
const std::string kEventHead = "v=1&t=event&tid=YB-58164095-4&cid=1-2-3";
// What the default flags add at the end when the client has both a format and a bitness.
const std::string kFormatDimensions = "&cd3=VST2&cd4=64b";

// Splits "...&z=<n>z<n>" into the part before "&z=" (returned) and checks the cache buster.
std::string withoutCacheBuster(const std::string& payload)
{
    std::smatch match;
    // The whole payload must match, so the cache buster has to be the last parameter, and each of
    // its two numbers has one to six digits; for "...&ea=x&z=12z345" the match returns "...&ea=x".
    if (!std::regex_match(payload, match, std::regex("(.*)&z=([0-9]{1,6})z([0-9]{1,6})")))
    {
        // Returning the payload unchanged makes the caller's comparison fail too and print the
        // whole string.
        ADD_FAILURE() << "no cache buster at the end of " << payload;
        return payload;
    }
    return match[1];
}

struct PayloadCase
{
    // Also used as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    UsageEventRecord record;
    ClientPayloadTexts client;
    std::string expected; // without the cache buster; empty: no payload at all
};

// Lets gtest print a failing case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const PayloadCase& testCase)
{
    return out << testCase.name;
}

class HitPayload : public testing::TestWithParam<PayloadCase>
{
};

TEST_P(HitPayload, FollowsThePayloadRule)
{
    const PayloadCase& c = GetParam();
    const std::string payload = buildHitPayload(c.record, c.client, &c.client);
    // An empty expectation is compared as is, since withoutCacheBuster would report a missing
    // cache buster on an empty payload.
    if (c.expected.empty())
        EXPECT_EQ(payload, "");
    else
        EXPECT_EQ(withoutCacheBuster(payload), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, HitPayload,
    testing::Values(
        PayloadCase{"ScreenViewOverEvent", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Presets Handling";
                        hit.eventAction = "Preset Loaded";
                        hit.eventLabel = "Film";
                        // With a screen name set, the category, action, label and value are
                        // dropped and the hit becomes a screen view that still carries ni and the
                        // format dimensions.
                        hit.screenName = "AboutSplash";
                        hit.eventValue = 3;
                    }),
                    pluginClient(),
                    "v=1&t=screenview&tid=YB-58164095-4&cid=1-2-3&cd=AboutSplash&ni=0" + kFormatDimensions},
        PayloadCase{"NeitherScreenNorEventGivesNothing", record([](UsageEventRecord& hit) {
                        hit.eventAction = "Preset Loaded";
                        hit.eventLabel = "Film";
                        // Without a screen name or a category, no payload is built, even with an
                        // action, a label and all flags set.
                        hit.flags = 63;
                    }),
                    pluginClient(), ""},
        PayloadCase{"DefaultActionWithoutHostVersion",
                    record([](UsageEventRecord& hit) { hit.eventCategory = "Startup"; }),
                    pluginClientWith([](ClientPayloadTexts& client) { client.hostVersion = ""; }),
                    kEventHead + "&ec=Startup&ni=0&ea=VST2%3B%20DAW%3A%20Reaper" + kFormatDimensions},
        PayloadCase{"DefaultActionWithHostVersion",
                    record([](UsageEventRecord& hit) { hit.eventCategory = "Startup"; }), pluginClient(),
                    kEventHead + "&ec=Startup&ni=0&ea=VST2%3B%20DAW%3A%20Reaper%2C%207.1" + kFormatDimensions},
        PayloadCase{"ZeroValueLeftOut", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Presets Handling";
                        hit.eventAction = "Preset Loaded";
                        // No value is set, so the default zero gives no ev parameter at all.
                        hit.eventLabel = "Film";
                    }),
                    pluginClient(),
                    kEventHead + "&ec=Presets%20Handling&ni=0&ea=Preset%20Loaded&el=Film" + kFormatDimensions},
        PayloadCase{"NegativeValueKeepsItsSign", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Specific Actions";
                        hit.eventAction = "File Processed";
                        // A negative value keeps its minus sign unescaped: ev=-12.
                        hit.eventValue = -12;
                    }),
                    pluginClient(),
                    kEventHead + "&ec=Specific%20Actions&ni=0&ea=File%20Processed&ev=-12" + kFormatDimensions},
        PayloadCase{"NonInteraction", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                        // nonInteraction turns ni=0 into ni=1; the rest of the head is unchanged.
                        hit.nonInteraction = true;
                    }),
                    pluginClient(), kEventHead + "&ec=Startup&ni=1&ea=x" + kFormatDimensions},
        PayloadCase{"RecordIdsOverClientDefaults", record([](UsageEventRecord& hit) {
                        // The record's own tracking and client ids replace the client's in the
                        // head.
                        hit.trackingId = "ZZ-00000001-1";
                        hit.clientId = "9-9-9";
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                        // Flags 0 leave out every optional parameter, even the format dimensions.
                        hit.flags = 0;
                    }),
                    pluginClient(), "v=1&t=event&tid=ZZ-00000001-1&cid=9-9-9&ec=Startup&ni=0&ea=x"},
        PayloadCase{"UserIdOfTheRecord", record([](UsageEventRecord& hit) {
                        // A user id on the record is sent as uid after the action; the client's
                        // user id is empty here.
                        hit.userId = "u-7";
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                    }),
                    pluginClient(), kEventHead + "&ec=Startup&ni=0&ea=x&uid=u-7" + kFormatDimensions},
        PayloadCase{"UserIdOfTheClient", record([](UsageEventRecord& hit) {
                        // With no user id on the record, the client's user id is used instead.
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                    }),
                    pluginClientWith([](ClientPayloadTexts& client) { client.userId = "u-9"; }),
                    kEventHead + "&ec=Startup&ni=0&ea=x&uid=u-9" + kFormatDimensions},
        PayloadCase{"AppFieldsNeedAVersion", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Specific Actions";
                        hit.eventAction = "File Processed";
                        // Flag 1 alone asks for the app fields, but with the client's app version
                        // empty all of them are left out, not only av.
                        hit.flags = 1;
                    }),
                    pluginClientWith([](ClientPayloadTexts& client) { client.appVersion = ""; }),
                    kEventHead + "&ec=Specific%20Actions&ni=0&ea=File%20Processed"},
        PayloadCase{"AppFieldsOfTheRecordFirst", record([](UsageEventRecord& hit) {
                        // The record's app name wins over the client's, while the version still
                        // comes from the client.
                        hit.appName = "MivoHost";
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                        hit.flags = 1;
                    }),
                    pluginClient(), kEventHead + "&ec=Startup&ni=0&ea=x&ds=app&an=MivoHost&av=1.0.2"},
        PayloadCase{"DefaultFlagsCarryOnlyFormatAndBitness", record([](UsageEventRecord& hit) {
                        // Flags left at their default give the format and bitness dimensions and
                        // nothing else.
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                    }),
                    pluginClient(), kEventHead + "&ec=Startup&ni=0&ea=x&cd3=VST2&cd4=64b"},
        PayloadCase{"AllFlagsInOrder", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                        // All six low bits set: the app fields, cd3, cd4, cd1, cd2, cd5 and ua
                        // follow in this order, not in the order of the dimension numbers.
                        hit.flags = 63;
                    }),
                    pluginClient(),
                    kEventHead + "&ec=Startup&ni=0&ea=x&ds=app&an=Mv6n&av=1.0.2&cd3=VST2&cd4=64b&cd1=Reaper&cd2=7.1"
                                 "&cd5=5.1&ua=Mozilla%20%2F%205.0%20%28Windows%20NT%2010.0%29"},
        PayloadCase{"EmptyClientTextsLeftOut", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                        hit.flags = 63;
                    }),
                    pluginClientWith([](ClientPayloadTexts& client) {
                        // Each empty client text drops only its own parameter, even with all flags
                        // set: cd2, cd4, cd5 and ua vanish while the rest stay.
                        client.hostVersion = "";
                        client.bitness = "";
                        client.channelConfiguration = "";
                        client.userAgentFragment = "";
                    }),
                    kEventHead + "&ec=Startup&ni=0&ea=x&ds=app&an=Mv6n&av=1.0.2&cd3=VST2&cd1=Reaper"},
        PayloadCase{"StandAloneFlags", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Specific Actions";
                        hit.eventAction = "File Dropped";
                        // 19 is 16 + 2 + 1; with the format "n/a", no cd3 or cd4 appears, while
                        // the app fields, the host's cd1 and cd2 and the user agent do.
                        hit.flags = 19;
                    }),
                    pluginClientWith([](ClientPayloadTexts& client) { client.plugInFormat = "n/a"; }),
                    kEventHead + "&ec=Specific%20Actions&ni=0&ea=File%20Dropped&ds=app&an=Mv6n&av=1.0.2&cd1=Reaper"
                                 "&cd2=7.1&ua=Mozilla%20%2F%205.0%20%28Windows%20NT%2010.0%29"},
        // A label can no longer add parameters of its own.
        PayloadCase{"AmpersandAndEqualsInValuesEscaped", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Presets Handling";
                        hit.eventAction = "Preset Loaded";
                        // Each & becomes %26 and each = becomes %3D, so "&ev=9" stays inside el
                        // instead of setting the value.
                        hit.eventLabel = "Rock&Roll=Loud&ev=9";
                    }),
                    pluginClient(),
                    kEventHead + "&ec=Presets%20Handling&ni=0&ea=Preset%20Loaded&el=Rock%26Roll%3DLoud%26ev%3D9" +
                        kFormatDimensions},
        // The ids come from the registry and from the host: they cannot add parameters either,
        // neither as the client's defaults nor as a hit's own.
        PayloadCase{"ClientTrackingAndClientIdsEscaped", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                    }),
                    pluginClientWith([](ClientPayloadTexts& client) {
                        // The client's default ids are escaped like any other value, so
                        // "&t=pageview" cannot change the hit type.
                        client.trackingId = "YB-1&t=pageview";
                        client.clientId = "1 2=3&uid=9";
                    }),
                    "v=1&t=event&tid=YB-1%26t%3Dpageview&cid=1%202%3D3%26uid%3D9&ec=Startup&ni=0&ea=x" +
                        kFormatDimensions},
        PayloadCase{"HitsOwnTrackingAndClientIdsEscaped", record([](UsageEventRecord& hit) {
                        // A hit's own ids are escaped too, so "&z=1" cannot pose as a cache
                        // buster, and the real one still ends the payload.
                        hit.trackingId = "YB-2&ni=1";
                        hit.clientId = "4=5&z=1";
                        hit.eventCategory = "Startup";
                        hit.eventAction = "x";
                    }),
                    pluginClient(),
                    "v=1&t=event&tid=YB-2%26ni%3D1&cid=4%3D5%26z%3D1&ec=Startup&ni=0&ea=x" + kFormatDimensions},
        PayloadCase{"NonAsciiOneEscapePerByte", record([](UsageEventRecord& hit) {
                        hit.eventCategory = "Presets Handling";
                        hit.eventAction = "Preset Loaded";
                        // The two UTF-8 bytes after "Caf" become two escapes, %C3 and %A9, rather
                        // than one escape for the whole character.
                        hit.eventLabel = "Caf\xC3\xA9";
                    }),
                    pluginClient(),
                    kEventHead + "&ec=Presets%20Handling&ni=0&ea=Preset%20Loaded&el=Caf%C3%A9" + kFormatDimensions}),
    [](const testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

// Without "&" or "=" in its values, the payload is the plain parameter list percent-encoded as a
// whole, byte for byte.
TEST(HitPayloadWire, EqualsTheWholeListEncodedAtOnce)
{
    // One record uses every parameter, with spaces, brackets, a slash and non-ASCII bytes in its
    // texts, so the comparison covers the whole encoding and the whole parameter order.
    UsageEventRecord hit;
    hit.userId = "user 1";
    hit.eventCategory = "Presets Handling";
    hit.eventAction = "Preset Loaded";
    hit.eventLabel = "Film Mix (5.1) \xE2\x80\x93 v2/final";
    hit.eventValue = 2;
    hit.flags = 63;
    const ClientPayloadTexts client = pluginClient();
    // The order here is the builder's: ev and uid come after el, and the flag-driven parameters
    // come last.
    const std::string plain = "v=1&t=event&tid=YB-58164095-4&cid=1-2-3&ec=Presets Handling&ni=0&ea=Preset Loaded"
                              "&el=Film Mix (5.1) \xE2\x80\x93 v2/final&ev=2&uid=user 1&ds=app&an=Mv6n&av=1.0.2"
                              "&cd3=VST2&cd4=64b&cd1=Reaper&cd2=7.1&cd5=5.1&ua=Mozilla / 5.0 (Windows NT 10.0)";
    EXPECT_EQ(withoutCacheBuster(buildHitPayload(hit, client, &client)), percentEncode(plain));
}

// A random source that always gives 99, so no difference between two payloads can come from it.
std::uint32_t fixedWord()
{
    return 99;
}

TEST(HitPayloadWire, TwoPayloadsOfOneSecondGetDifferentCacheBusters)
{
    win32::replaceRandomWordSource(fixedWord); // only the seed can tell them apart
    const ClientPayloadTexts client = pluginClient();
    UsageEventRecord hit;
    hit.eventCategory = "Startup";
    hit.eventAction = "x";
    const std::string first = buildHitPayload(hit, client, &client);
    const std::string second = buildHitPayload(hit, client, &client);
    // Restored before the checks, so the default source is back for later tests.
    win32::replaceRandomWordSource(nullptr);
    EXPECT_EQ(withoutCacheBuster(first), withoutCacheBuster(second));
    EXPECT_NE(first, second);
}
TEST(HitPayloadWire, AUserAgentVersionCannotAddParameters)
{
    // Only the leading "&ua=" stays as is; the & and = inside the version text are escaped, as are
    // the spaces, the slash and the brackets.
    EXPECT_EQ(encodeUserAgentFragment("&ua=Mozilla / 5.0 (Windows NT 10.0&uid=x)"),
              "&ua=Mozilla%20%2F%205.0%20%28Windows%20NT%2010.0%26uid%3Dx%29");
    // An empty fragment stays empty rather than gaining a parameter name.
    EXPECT_EQ(encodeUserAgentFragment(""), "");
}
} // namespace
