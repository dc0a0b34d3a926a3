// MivoHost's commands to the Mv6n effect one at a time: what each answers and what it writes into
// the host's record and reply buffers (zero-filled as MivoHost makes them, or filled with a marker
// byte where writing past the reply must show).
#include "Mv6nTestSupport.h"
#include "NamedCase.h"

#include "CSRVMivoVST2.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using mivotest::commandRecord;

// Fill byte for reply buffers: a byte still holding it was not written by the effect, so the run
// of fill bytes at the end shows how far a reply reached.
constexpr unsigned char kMarker = 0xA5;

// Answers to records that carry a code and nothing else.
struct BareCase : mivotest::NamedCase {
    // The command code, which commandRecord puts into the record (its index, as the unknown-code
    // test reads back); answer is what the dispatch must return for it.
    VstInt32 code;
    VstIntPtr answer;
};

// Each parameter gets its own Mv6nInHost, so every code meets a fresh effect and no case sees
// state left by an earlier one.
class Mv6nBareCommand : public testing::TestWithParam<BareCase> {
protected:
    mivotest::Mv6nInHost mv6n;
};

TEST_P(Mv6nBareCommand, AnswersAsTheChannelDefines)
{
    mv6n.effect.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    VstOfflineTask record = commandRecord(GetParam().code);
    EXPECT_EQ(mv6n.command(record), GetParam().answer);
}

// The range is checked at both ends: code 0 with value 0 is a refused channel count, codes 1 to 9
// are known, and 10, -1, INT_MIN and INT_MAX fall outside and answer 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, Mv6nBareCommand,
    testing::Values(BareCase{{"ChannelCountZero"}, 0, 0},
                    // The pass commands are done whatever state the effect is in.
                    BareCase{{"ResetResults"}, 1, 1}, BareCase{{"StartAnalysis"}, 2, 1},
                    BareCase{{"FinishAnalysisWithoutPass"}, 3, 1}, BareCase{{"StartCorrectionWithoutAnalysis"}, 4, 1},
                    BareCase{{"FinishCorrectionWithoutPass"}, 5, 1},
                    // Replies that need a buffer are refused without one.
                    BareCase{{"ResultsWithoutBuffer"}, 6, 0}, BareCase{{"SettingsTextWithoutBuffer"}, 7, 0},
                    BareCase{{"FullSettingsTextWithoutBuffer"}, 8, 0}, BareCase{{"Latency"}, 9, 1},
                    BareCase{{"PastTheLast"}, 10, 0}, BareCase{{"Negative"}, -1, 0},
                    BareCase{{"Lowest"}, INT_MIN, 0}, BareCase{{"Highest"}, INT_MAX, 0}),
    mivotest::CaseName());

// Every field the host set and the whole reply buffer must come back unchanged, so an unknown code
// writes nothing before it refuses.
TEST(Mv6nCommands, LeaveTheRecordOfAnUnknownCodeAsItWas)
{
    mivotest::Mv6nInHost mv6n;
    std::array<char, 16> reply{};
    VstOfflineTask record = commandRecord(10);
    record.value = 7;
    record.returnValue = 16;
    record.hostOwned = reply.data();
    EXPECT_EQ(mv6n.command(record), 0);
    EXPECT_EQ(record.index, 10);
    EXPECT_EQ(record.value, 7);
    EXPECT_EQ(record.returnValue, 16);
    EXPECT_EQ(reply, (std::array<char, 16>{}));
}

struct ChannelCase : mivotest::NamedCase {
    VstInt32 channels;
    VstIntPtr answer;
    float channelsAfter; // status 12 afterwards, from stereo
};

class Mv6nChannelCommand : public testing::TestWithParam<ChannelCase> {
protected:
    mivotest::Mv6nInHost mv6n;
};

// Stereo is set first, so a refused count shows as the status staying at 2, which differs from
// every accepted count in the cases (for example, Three answers 0 and the status stays 2.0).
TEST_P(Mv6nChannelCommand, TakesOneTwoOrSixAndKeepsTheCountOtherwise)
{
    VstOfflineTask stereo = commandRecord(HostCommand::SetChannelCount);
    stereo.value = 2;
    ASSERT_EQ(mv6n.command(stereo), 1);
    ASSERT_EQ(mv6n.status(StatusInputChannels), 2.0f);

    VstOfflineTask record = commandRecord(HostCommand::SetChannelCount);
    record.value = GetParam().channels;
    EXPECT_EQ(mv6n.command(record), GetParam().answer);
    EXPECT_EQ(mv6n.status(StatusInputChannels), GetParam().channelsAfter);
}

INSTANTIATE_TEST_SUITE_P(Counts, Mv6nChannelCommand,
                         testing::Values(ChannelCase{{"Mono"}, 1, 1, 1.0f}, ChannelCase{{"Six"}, 6, 1, 6.0f},
                                         ChannelCase{{"Three"}, 3, 0, 2.0f}, ChannelCase{{"Seven"}, 7, 0, 2.0f},
                                         ChannelCase{{"Zero"}, 0, 0, 2.0f}, ChannelCase{{"Negative"}, -6, 0, 2.0f}),
                         mivotest::CaseName());

// The effect made in the test, counting the arrangements it is asked to take.
class ArrangementCounter : public CSRVMivoVST2 {
public:
    using CSRVMivoVST2::CSRVMivoVST2;
    // Counts each call and then forwards it, so the effect's own handling of the arrangement is
    // unchanged.
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override
    {
        ++proposals;
        return CSRVMivoVST2::setSpeakerArrangement(input, output);
    }
    int proposals = 0;
};

// A count above six is refused before any arrangement is proposed; 3 fits in six, so it is
// proposed once and refused by setSpeakerArrangement, and both paths answer 0.
TEST(Mv6nCommands, RefuseMoreChannelsThanTheEffectHasWithoutProposingThem)
{
    mivotest::Vst2TestHost host;
    auto* counter = new ArrangementCounter(mivotest::Vst2TestHost::callback());
    mivotest::Vst2Effect effect(counter->getAeffect());
    VstOfflineTask record = commandRecord(HostCommand::SetChannelCount);
    record.value = 7;
    EXPECT_EQ(effect.dispatch(effOfflinePrepare, 0, 0, &record), 0);
    EXPECT_EQ(counter->proposals, 0);
    record.value = 3;
    EXPECT_EQ(effect.dispatch(effOfflinePrepare, 0, 0, &record), 0);
    EXPECT_EQ(counter->proposals, 1) << "a count the effect has room for is proposed, and refused there";
}

struct ResultsCase : mivotest::NamedCase {
    VstInt32 capacityFloats;
    bool withBuffer;
    VstIntPtr answer;
    std::size_t bytesWritten;
};

class Mv6nResultsCommand : public testing::TestWithParam<ResultsCase> {};

// The buffer holds 32 floats of fill bytes, so a copy past 19 floats, or past a smaller capacity,
// would show as extra written bytes.
TEST_P(Mv6nResultsCommand, CopiesTheWholeSummaryOrNothing)
{
    mivotest::Mv6nInHost mv6n;
    const ResultsCase& c = GetParam();
    std::vector<unsigned char> reply(32 * sizeof(float), kMarker);
    VstOfflineTask record = commandRecord(HostCommand::GetResults);
    record.returnValue = c.capacityFloats;
    record.hostOwned = c.withBuffer ? reply.data() : nullptr;
    EXPECT_EQ(mv6n.command(record), c.answer);
    // Counts fill bytes back from the end; what is left is the number of bytes written, for
    // example 19 floats times 4 gives 76 for Exact and Larger.
    std::size_t untouched = 0;
    while (untouched < reply.size() && reply[reply.size() - 1 - untouched] == kMarker)
        ++untouched;
    EXPECT_EQ(reply.size() - untouched, c.bytesWritten);
    // returnValue carries the capacity in and must not be overwritten with the length of the
    // summary.
    EXPECT_EQ(record.returnValue, c.capacityFloats) << "the capacity is not a reply";
}

// A fresh effect holds an empty summary of 19 words: nothing measured yet, but the words exist.
INSTANTIATE_TEST_SUITE_P(Capacities, Mv6nResultsCommand,
                         testing::Values(ResultsCase{{"OneShort"}, 18, true, 0, 0},
                                         ResultsCase{{"Exact"}, 19, true, 1, 76},
                                         ResultsCase{{"Larger"}, 32, true, 1, 76},
                                         ResultsCase{{"Negative"}, -1, true, 0, 0},
                                         ResultsCase{{"NoBuffer"}, 19, false, 0, 0}),
                         mivotest::CaseName());

struct TextCase : mivotest::NamedCase {
    HostCommand command;
    VstInt32 capacityBytes;
    bool withBuffer;
    VstIntPtr answer;
    std::string expectedStart; // the bytes written start so
    bool wholeText;            // the text is shorter than the capacity
};

class Mv6nSettingsTextCommand : public testing::TestWithParam<TextCase> {};

// The buffer is zero-filled as MivoHost fills it: after the text it stays zero, so the host's
// length comes from returnValue alone.
TEST_P(Mv6nSettingsTextCommand, CopiesAtMostTheCapacityWithoutATerminatingZero)
{
    mivotest::Mv6nInHost mv6n;
    const TextCase& c = GetParam();
    // 300 zero bytes, more than the largest capacity of 256, so any byte written past the capacity
    // would stay visible.
    std::array<char, 300> reply{};
    VstOfflineTask record = commandRecord(c.command);
    record.returnValue = c.capacityBytes;
    record.hostOwned = c.withBuffer ? reply.data() : nullptr;
    EXPECT_EQ(mv6n.command(record), c.answer);
    // A refusal leaves both the capacity in returnValue and the buffer untouched.
    if (c.answer == 0) {
        EXPECT_EQ(record.returnValue, c.capacityBytes);
        EXPECT_EQ(reply, (std::array<char, 300>{}));
        return;
    }
    // The length comes from returnValue alone, because no terminator is written and the buffer is
    // already zero after the text.
    const std::string written(reply.data(), static_cast<std::size_t>(record.returnValue));
    EXPECT_EQ(written.substr(0, c.expectedStart.size()), c.expectedStart);
    EXPECT_EQ(written.find('\0'), std::string::npos);
    // A text that fits leaves returnValue below the capacity; a longer one is cut at exactly the
    // capacity, so Cut at 10 bytes gives "Preset Nam".
    if (c.wholeText)
        EXPECT_LT(record.returnValue, c.capacityBytes);
    else
        EXPECT_EQ(record.returnValue, c.capacityBytes);
    // Everything from the reported length up to the end of the buffer stays zero, so nothing is
    // written past the reply.
    for (std::size_t i = static_cast<std::size_t>(record.returnValue); i < reply.size(); ++i)
        ASSERT_EQ(reply[i], 0) << "byte " << i;
}

// A capacity of 0 still answers 1, with an empty text; only a negative capacity or a missing
// buffer answers 0.
INSTANTIATE_TEST_SUITE_P(
    Capacities, Mv6nSettingsTextCommand,
    testing::Values(
        TextCase{{"Cut"}, HostCommand::GetSettingsText, 10, true, 1, "Preset Nam", false},
        TextCase{{"Whole"}, HostCommand::GetSettingsText, 256, true, 1, "Preset Name: Default | ParamValues: -24.00; ", true},
        TextCase{{"NoRoom"}, HostCommand::GetSettingsText, 0, true, 1, "", false},
        TextCase{{"NegativeCapacity"}, HostCommand::GetSettingsText, -1, true, 0, "", false},
        TextCase{{"NoBuffer"}, HostCommand::GetSettingsText, 256, false, 0, "", false},
        TextCase{{"WithChangesCut"}, HostCommand::GetSettingsTextWithChanges, 12, true, 1, "Preset Name:", false},
        TextCase{{"WithChangesNegativeCapacity"}, HostCommand::GetSettingsTextWithChanges, -256, true, 0, "", false}),
    mivotest::CaseName());

// The two texts share their opening: the full text starts with the whole plain text, and only the
// full text adds the parameter-change count.
TEST(Mv6nCommands, ReportTheParameterChangesOnlyInTheFullSettingsText)
{
    mivotest::Mv6nInHost mv6n;
    std::array<char, 256> plain{};
    std::array<char, 256> full{};
    VstOfflineTask plainRecord = commandRecord(HostCommand::GetSettingsText);
    plainRecord.returnValue = 256;
    plainRecord.hostOwned = plain.data();
    VstOfflineTask fullRecord = commandRecord(HostCommand::GetSettingsTextWithChanges);
    fullRecord.returnValue = 256;
    fullRecord.hostOwned = full.data();
    ASSERT_EQ(mv6n.command(plainRecord), 1);
    ASSERT_EQ(mv6n.command(fullRecord), 1);
    // Both texts are read to the length each reply reported in returnValue.
    const std::string plainText(plain.data(), static_cast<std::size_t>(plainRecord.returnValue));
    const std::string fullText(full.data(), static_cast<std::size_t>(fullRecord.returnValue));
    EXPECT_EQ(plainText.find("ParamChangesNumber"), std::string::npos);
    EXPECT_EQ(fullText.substr(0, plainText.size()), plainText);
    EXPECT_NE(fullText.find(" | ParamChangesNumber: "), std::string::npos) << fullText;
}

struct LatencyCase : mivotest::NamedCase {
    float sampleRateHz;
    VstInt32 latencyFrames;
};

class Mv6nLatencyCommand : public testing::TestWithParam<LatencyCase> {};

// value starts at -5, so the test fails unless the command overwrites it with the latency for the
// rate that was set.
TEST_P(Mv6nLatencyCommand, PutsTheLatencyOfTheRateIntoValue)
{
    mivotest::Mv6nInHost mv6n;
    mv6n.effect.dispatch(effSetSampleRate, 0, 0, nullptr, GetParam().sampleRateHz);
    VstOfflineTask record = commandRecord(HostCommand::GetLatency);
    record.value = -5;
    EXPECT_EQ(mv6n.command(record), 1);
    EXPECT_EQ(record.value, GetParam().latencyFrames);
}

// The expected latencies are 29, 31 and 61 frames at 44100, 48000 and 96000 Hz, while 88200 Hz
// answers 0.
INSTANTIATE_TEST_SUITE_P(Rates, Mv6nLatencyCommand,
                         testing::Values(LatencyCase{{"Rate44100"}, 44100.0f, 29}, LatencyCase{{"Rate48000"}, 48000.0f, 31},
                                         LatencyCase{{"Rate96000"}, 96000.0f, 61}, LatencyCase{{"Rate88200"}, 88200.0f, 0}),
                         mivotest::CaseName());

// The readPosition of the reset becomes the analysis status until the next StartAnalysis replaces
// it.
TEST(Mv6nCommands, ShowTheStatusOfResetResultsUntilTheNextAnalysisStarts)
{
    mivotest::Mv6nInHost mv6n;
    mv6n.effect.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    VstOfflineTask refused = commandRecord(HostCommand::ResetResults);
    refused.readPosition = 0.6666667;
    EXPECT_EQ(mv6n.command(refused), 1);
    EXPECT_EQ(mv6n.status(StatusAnalysis), 0.6666667f);

    VstOfflineTask start = commandRecord(HostCommand::StartAnalysis);
    // 240000 frames at 48000 Hz is 5 seconds, which the programme-seconds status must show, with
    // the analysis status at 1 and the pass not yet finished.
    start.value = 48000 * 5;
    EXPECT_EQ(mv6n.command(start), 1);
    EXPECT_EQ(mv6n.status(StatusAnalysis), 1.0f);
    EXPECT_EQ(mv6n.status(StatusProgrammeSeconds), 5.0f);
    EXPECT_EQ(mv6n.status(StatusPassFinished), 0.0f);
}

} // namespace
