// MivoHost's usage events as they reach its statistics client: the queue, the closedown sent at
// once, the composed texts, and the settings text the plug-in hands over.
#include "HostUsageReporter.h"

#include "AppCoreTestSupport.h"
#include "FakeMv6nEffect.h"
#include "NamedCase.h"
#include "UsageHitExpectations.h"
#include "PlugInSettingsText.h"
#include "TickCount.h"
#include "VstOfflineTask.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A file-scope global, so that the plain function placedTickCount, handed to the tick-count hook,
// can read it. PlacedTicks writes it.
std::uint32_t placedTickMs = 0;
std::uint32_t placedTickCount()
{
    return placedTickMs;
}

// The tick counter at a placed value for the life of a test.
class PlacedTicks
{
public:
    // The source is swapped in the member initializer, keeping the one it replaces so the
    // destructor can put that one back once the test ends.
    explicit PlacedTicks(std::uint32_t tickMs) : previous_(win32::replaceTickCountSource(placedTickCount))
    {
        placedTickMs = tickMs;
    }
    ~PlacedTicks() { win32::replaceTickCountSource(previous_); }
    // Only moves the value. The replacement source stays installed.
    void set(std::uint32_t tickMs) { placedTickMs = tickMs; }

private:
    win32::TickCountSource previous_;
};

// A reporter over a client whose timer never runs, with fixed sources and a recording sender.
class UsageEvents : public testing::Test
{
protected:
    // These three values, with the other options left at their defaults, give the Startup case's
    // summary "WFM: Yes | Add Descriptors: Yes | Add Warning: No | Update BWF: Yes | Always On
    // Top: No | Delete Source When Processed: Yes".
    UsageEvents()
    {
        settings.watchMode = true;
        settings.delAfterProcess = true;
        settings.addWarning = false;
    }

    // There are four sources, in order. The first is the current settings and the second a fixed
    // file description. The third is the settings-text command, which records each command and
    // answers "text of command N", or an empty string when refuseSettingsText is set. The fourth
    // is the sender for hits that skip the queue.
    HostUsageReporter::Sources sources()
    {
        return {[this] { return settings; }, [] { return std::string("Stereo Pair; WAV (Microsoft); ..."); },
                [this](HostCommand command) {
                    commands.push_back(command);
                    return refuseSettingsText ? std::string()
                                              : "text of command " + std::to_string(static_cast<int>(command));
                },
                [this](const UsageEventRecord& hit) { sentAtOnce.push_back(hit); }};
    }

    // Copies the queued hits while holding the client's queue lock.
    std::vector<UsageEventRecord> queued()
    {
        const boost::lock_guard<boost::mutex> lock(client->queueLock());
        return client->queuedHits();
    }

    // Declared first, so the placed tick source returns 5000 while the client and reporter below
    // are built in declaration order. The closedown test moves it to 17999 and expects 12 s of
    // running time.
    PlacedTicks ticks{5000};
    std::unique_ptr<GAPlugInStuff4BK> client = std::make_unique<GAPlugInStuff4BK>(
        StatisticsBuild::MivoHost, "1-2-3", "Mv6n Sonequal Application", "1.3.2.19", "Mv6n Sonequal Application", "");
    HostJobSettings settings;
    bool refuseSettingsText = false;
    std::vector<HostCommand> commands;
    std::vector<UsageEventRecord> sentAtOnce;
    // Built last, after the client and the members its source lambdas reach through this.
    HostUsageReporter reporter{client.get(), sources()};
};

class QueuedEvent : public UsageEvents, public testing::WithParamInterface<UsageHitCase> {};

TEST_P(QueuedEvent, CarriesItsFieldsWithTheStandAloneFlags)
{
    const UsageHitCase& c = GetParam();
    // A true answer means the reporter took the event.
    ASSERT_TRUE(reporter.reportUsageEvent(c.code, c.text));
    const std::vector<UsageEventRecord> hits = queued();
    ASSERT_EQ(hits.size(), 1u);
    expectStandAloneHit(hits.front(), c);
    // A queued code never reaches the sent-at-once sender.
    EXPECT_TRUE(sentAtOnce.empty());
}

// The composed codes, and one of each kind that makeHostUsageHit builds (its own test has them all).
INSTANTIATE_TEST_SUITE_P(
    Codes, QueuedEvent,
    testing::Values(
        UsageHitCase{{"Startup"}, 0, "ignored", "Startup",
                  "WFM: Yes | Add Descriptors: Yes | Add Warning: No | Update BWF: Yes | Always On Top: No | "
                  "Delete Source When Processed: Yes",
                  "", ""},
        UsageHitCase{{"SettingsTab"}, 2, "", "", "", "", "SettingsTab"},
        UsageHitCase{{"FileProcessed"}, 5, "ignored", "File Processed", "text of command 7",
                  "Stereo Pair; WAV (Microsoft); ... | WFM: On", ""},
        UsageHitCase{{"FileScanned"}, 6, "6", "Specific Actions", "File Scanned", "6", ""},
        UsageHitCase{{"ScannedFileRejected"}, 13, "LIBSND: File contains data in an unknown format.",
                  "Specific Actions", "Scanned File Rejected", "LIBSND: File contains data in an unknown format.",
                  ""}),
    mivotest::CaseName());

// With the command refused, the hit is still queued, with an empty action, and exactly one command
// was sent.
TEST_F(UsageEvents, ProcessedFileAsksForTheSettingsTextAndAcceptsARefusal)
{
    refuseSettingsText = true;
    ASSERT_TRUE(reporter.reportUsageEvent(kUsageFileProcessed, ""));
    EXPECT_EQ(commands, std::vector<HostCommand>{HostCommand::GetSettingsText});
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued().front().eventAction, "");
}

TEST_F(UsageEvents, ClosedownIsSentAtOnceWithTheTimeAndTheFullSettingsText)
{
    // 12999 ms after the start of 5000 is reported as 12 s: the time is truncated to whole
    // seconds, not rounded.
    ticks.set(5000 + 12999);
    ASSERT_TRUE(reporter.reportUsageEvent(kUsageClosedown, ""));
    EXPECT_TRUE(queued().empty());
    // Closedown asks for the settings text with changes, which the action shows as command 8, not
    // the plain settings text.
    EXPECT_EQ(commands, std::vector<HostCommand>{HostCommand::GetSettingsTextWithChanges});
    ASSERT_EQ(sentAtOnce.size(), 1u);
    EXPECT_EQ(sentAtOnce[0].eventCategory, "Closedown");
    EXPECT_EQ(sentAtOnce[0].eventAction, "OnTime: 12 s | text of command 8");
    EXPECT_EQ(sentAtOnce[0].flags, 19);

    // A refused text still lets a second closedown go out, its action ending at the separator.
    refuseSettingsText = true;
    ASSERT_TRUE(reporter.reportUsageEvent(kUsageClosedown, ""));
    ASSERT_EQ(sentAtOnce.size(), 2u);
    EXPECT_EQ(sentAtOnce[1].eventAction, "OnTime: 12 s | ");
}

// 105 hits labelled "0" to "104" are reported. The first 100 stay, so the last kept label is "99":
// new hits are dropped, not old ones evicted.
TEST_F(UsageEvents, QueueHoldsAtMostOneHundredHits)
{
    for (int event = 0; event < 105; ++event)
        ASSERT_TRUE(reporter.reportUsageEvent(kUsageFileScanned, std::to_string(event)));
    const std::vector<UsageEventRecord> hits = queued();
    ASSERT_EQ(hits.size(), 100u);
    EXPECT_EQ(hits.back().eventLabel, "99") << "the later ones are dropped";
}

// Unknown codes still answer true, unlike the refusals for a null client below.
TEST_F(UsageEvents, UnknownCodesQueueNothingAndAnswerTrue)
{
    for (const std::int32_t code : {14, 100, -1})
        EXPECT_TRUE(reporter.reportUsageEvent(code, "1")) << code;
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(sentAtOnce.empty());
}

TEST_F(UsageEvents, DisabledClientTakesNothing)
{
    // Without a collect endpoint the first batch fails, which disables the client for good.
    ASSERT_TRUE(reporter.reportUsageEvent(kUsageSettingsTab, ""));
    // Run by hand, since the fixture's client timer never runs.
    client->onTimer();
    ASSERT_TRUE(client->isDisabled());
    // Once the client is disabled, reports still answer true, but neither the queue nor the sender
    // gets anything, closedown included.
    EXPECT_TRUE(reporter.reportUsageEvent(kUsageFileDropped, "1"));
    EXPECT_TRUE(reporter.reportUsageEvent(kUsageClosedown, ""));
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(sentAtOnce.empty());
}

TEST(UsageEventsWithoutClient, AreRefused)
{
    // With a null client every code answers false, unknown code 14 as well.
    HostUsageReporter reporter(nullptr, {});
    for (const std::int32_t code : {0, 1, 5, 6, 14})
        EXPECT_FALSE(reporter.reportUsageEvent(code, "1")) << code;
}

TEST(HostSettingsSummary, NamesEveryOptionInItsOrder)
{
    HostJobSettings settings;
    settings.watchMode = false;
    settings.addDescriptors = false;
    settings.addWarning = true;
    settings.updateBwf = false;
    settings.alwaysOnTop = true;
    settings.delAfterProcess = false;
    EXPECT_EQ(hostSettingsSummary(settings),
              "WFM: No | Add Descriptors: No | Add Warning: Yes | Update BWF: No | Always On Top: Yes | "
              "Delete Source When Processed: No");
    // processedFileLabel appends " | WFM: " and Off or On. The description's trailing space is
    // kept, giving two spaces before the bar.
    EXPECT_EQ(processedFileLabel("Single File; ", false), "Single File;  | WFM: Off");
}

// ---------------------------------------------------------------------------
// The settings text over the command channel

// An effect whose dispatcher writes a reply into the host's buffer and records what it was given.
struct SettingsTextEffect
{
    // effect.object is set to this so that the capture-free dispatcher, stored as a plain function
    // pointer, can reach the struct.
    AEffect effect{};
    VstIntPtr answer = 1;
    std::string reply = "ParamValues: -23.00; ";
    std::optional<std::int32_t> reportedLength;  // returnValue after the reply; none: the reply's length
    // What the host passed.
    std::int32_t opcode = -1;
    VstOfflineTask task{};
    std::vector<char> bufferSeen;

    SettingsTextEffect()
    {
        effect.object = this;
        // Records the opcode and a copy of the task. It then copies the host's buffer, taking the
        // task's returnValue on entry as its capacity, and writes the reply up to that capacity.
        // Finally it sets returnValue to reportedLength, or to the bytes written, and returns
        // answer.
        effect.dispatcher = [](AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) -> VstIntPtr {
            auto* self = static_cast<SettingsTextEffect*>(e->object);
            self->opcode = opcode;
            auto* task = static_cast<VstOfflineTask*>(ptr);
            self->task = *task;
            auto* buffer = static_cast<char*>(task->hostOwned);
            self->bufferSeen.assign(buffer, buffer + task->returnValue);
            const std::size_t n = std::min(self->reply.size(), static_cast<std::size_t>(task->returnValue));
            std::memcpy(buffer, self->reply.data(), n);
            task->returnValue = self->reportedLength.value_or(static_cast<VstInt32>(n));
            return self->answer;
        };
    }
};

// The request goes out as effOfflinePrepare with the command's value 8 as index. The capacity of
// 256 travels in returnValue, and the buffer holds only zeros before the reply.
TEST(PlugInSettingsText, TravelsInAZeroFilledRecordAndBuffer)
{
    SettingsTextEffect plugIn;
    EXPECT_EQ(fetchPlugInSettingsText(&plugIn.effect, HostCommand::GetSettingsTextWithChanges),
              "ParamValues: -23.00; ");
    EXPECT_EQ(plugIn.opcode, effOfflinePrepare);
    EXPECT_EQ(plugIn.task.index, 8);
    EXPECT_EQ(plugIn.task.returnValue, 256);
    EXPECT_EQ(plugIn.task.value, 0);
    EXPECT_EQ(plugIn.task.readPosition, 0.0);
    EXPECT_EQ(plugIn.bufferSeen, std::vector<char>(256, 0));
}

struct ReplyCase : mivotest::NamedCase
{
    VstIntPtr answer;
    std::string reply;
    std::optional<std::int32_t> reportedLength;
    std::string expected;
};

class PlugInSettingsReply : public testing::TestWithParam<ReplyCase> {};

// The result is taken from the reply as the case's reported length and answer shape it.
TEST_P(PlugInSettingsReply, IsTakenByTheReportedLengthWithinTheBuffer)
{
    SettingsTextEffect plugIn;
    plugIn.answer = GetParam().answer;
    plugIn.reply = GetParam().reply;
    plugIn.reportedLength = GetParam().reportedLength;
    EXPECT_EQ(fetchPlugInSettingsText(&plugIn.effect, HostCommand::GetSettingsText), GetParam().expected);
}

// "ShorterThanWritten" keeps 5 bytes, "Param". A 300-byte reply is cut to the 256-byte buffer.
// Lengths of 100000 or 256 past the written "abc" still give just "abc". A negative length, or an
// answer other than 1, gives an empty string even though the reply was written.
INSTANTIATE_TEST_SUITE_P(
    Replies, PlugInSettingsReply,
    testing::Values(ReplyCase{{"Accepted"}, 1, "Preset Name: Film | ParamValues: 1.00; ", std::nullopt,
                              "Preset Name: Film | ParamValues: 1.00; "},
                    ReplyCase{{"ShorterThanWritten"}, 1, "ParamValues: 1.00; ", 5, "Param"},
                    ReplyCase{{"CutToTheBuffer"}, 1, std::string(300, 'v'), std::nullopt, std::string(256, 'v')},
                    ReplyCase{{"LengthBeyondTheBuffer"}, 1, "abc", 100000, "abc"},
                    ReplyCase{{"LengthLeftAsTheCapacity"}, 1, "abc", 256, "abc"},
                    ReplyCase{{"NegativeLength"}, 1, "abc", -5, ""},
                    ReplyCase{{"Refused"}, 0, "abc", std::nullopt, ""},
                    ReplyCase{{"AnswerOtherThanOne"}, 2, "abc", std::nullopt, ""}),
    mivotest::CaseName());

// A null effect gives an empty string, with no dispatcher called.
TEST(PlugInSettingsText, NoEffectGivesNothing)
{
    EXPECT_EQ(fetchPlugInSettingsText(nullptr, HostCommand::GetSettingsText), "");
}

} // namespace

// ---------------------------------------------------------------------------
// Through the job core

namespace {

// Runs through a real AppCore with the fake plug-in. The reporter gets empty sources and reads
// what it needs from the core through readFrom, called before the core starts.
TEST(UsageEventsOfTheCore, ProcessedFileDescribesTheJobsGroup)
{
    CoreFolders folders;
    FakeMv6nEffect effect;
    GAPlugInStuff4BK client(StatisticsBuild::MivoHost, "1-2-3", "Mv6n Sonequal Application", "1.3.2.19",
                            "Mv6n Sonequal Application", "");
    HostUsageReporter reporter(&client, {});
    MovingFinisher finisher(folders.out());
    AppCoreServices services;
    services.usageEvents = &reporter;
    services.outputFinisher = &finisher;
    AppCore core(&effect.effect, nullptr, services);
    reporter.readFrom(core);
    core.start();
    core.setJobSettings(folders.jobSettings());
    core.setGuiReady();

    const std::string path = folders.source("Mix.wav");
    // 48000 * 2 frames at 48000 Hz is the two seconds the label shows as "Length: 00:00:02".
    writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 48000 * 2);
    core.acceptFiles({path}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(core));
    core.close();

    // The lock is held for the whole search, as the iterators point into the client's queue.
    const boost::lock_guard<boost::mutex> lock(client.queueLock());
    const auto processed = std::find_if(client.queuedHits().begin(), client.queuedHits().end(),
                                        [](const UsageEventRecord& hit) { return hit.eventCategory == "File Processed"; });
    ASSERT_NE(processed, client.queuedHits().end());
    EXPECT_EQ(processed->eventLabel,
              "Single File; WAV (Microsoft); Signed 16 bit PCM; Channels Number: 2; Sample Rate: 48000; "
              "Length: 00:00:02 | WFM: Off");
    EXPECT_EQ(processed->eventAction, "") << "the fake plug-in writes no settings text";
}

} // namespace
