// The dispatcher as a host meets it: the record an effect starts with, texts cut to their limits,
// pointers the host forgot, operations that throw, and effClose.
#include "NamedCase.h"
#include "ProbeEffect.h"
#include "Vst2TestHost.h"

#include "VstLimits.h"
#include "VstOfflineTask.h"
#include "VstOpcodes.h"
#include "VstParameterProperties.h"
#include "VstSpeakerArrangement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using mivotest::Vst2Effect;

TEST(AEffectRecord, StartsAsAHostExpectsIt)
{
    // The effect is made with new and reached only through its record; the test never deletes it
    // itself.
    auto* effect = new ProbeEffect;
    Vst2Effect host(effect->getAeffect());
    const AEffect& record = *host.get();
    EXPECT_EQ(record.magic, 0x56737450); // 'VstP'
    EXPECT_EQ(record.object, effect);
    EXPECT_NE(record.dispatcher, nullptr);
    EXPECT_NE(record.processReplacing, nullptr);
    EXPECT_NE(record.setParameter, nullptr);
    EXPECT_NE(record.getParameter, nullptr);
    EXPECT_EQ(record.process, nullptr);
    EXPECT_EQ(record.processDoubleReplacing, nullptr);
    // The counts 3 and 4 are what ProbeEffect passes to AudioEffectX, so the record must carry the
    // constructor's arguments unchanged.
    EXPECT_EQ(record.numPrograms, 3);
    EXPECT_EQ(record.numParams, 4);
    EXPECT_EQ(record.flags, effFlagsCanReplacing);
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.initialDelay, 0);
    EXPECT_EQ(record.ioRatio, 1.0f);
    // The version is asked through the dispatcher rather than read from a record field.
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
}

TEST(AEffectRecord, CarriesTheEditorFlagWhileAnEditorIsSet)
{
    auto* effect = new ProbeEffect;
    Vst2Effect host(effect->getAeffect());
    ERect* rect = reinterpret_cast<ERect*>(&host); // anything but null: the answer must clear it
    // With no editor set, the dispatcher must answer 0 without reaching any editor.
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 0);
    // The flag is read from the live record, so it must follow setEditor rather than be fixed when
    // the effect is made.
    EXPECT_EQ(host.get()->flags & effFlagsHasEditor, 0);

    // RectEditor's getRect points rect at its own bounds member, so the answer must be that
    // member's address.
    RectEditor editor(effect);
    effect->setEditor(&editor);
    EXPECT_NE(host.get()->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect, &editor.bounds);

    // Removing the editor must clear the flag again and make effEditGetRect fall back to 0.
    effect->setEditor(nullptr);
    EXPECT_EQ(host.get()->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 0);
}

// One text opcode together with the number of characters its answer must be cut to; the NamedCase
// part gives CaseName the instance's label.
struct TextCase : mivotest::NamedCase {
    VstInt32 opcode;
    std::size_t limit;
};

class DispatcherText : public testing::TestWithParam<TextCase> {};

// ProbeEffect answers each of these opcodes with the 100 digits of longText, so the answer must
// equal that text's first limit characters, followed by a zero, with the guard reported intact.
TEST_P(DispatcherText, IsCutToItsLimitWithATerminatingZero)
{
    Vst2Effect host((new ProbeEffect)->getAeffect());
    const mivotest::TextAnswer answer = host.text(GetParam().opcode, 0, GetParam().limit);
    EXPECT_EQ(answer.text, ProbeEffect::longText().substr(0, GetParam().limit));
    EXPECT_TRUE(answer.terminated);
    EXPECT_TRUE(answer.guardIntact);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DispatcherText,
    testing::Values(TextCase{{"ProgramName"}, effGetProgramName, kVstMaxProgNameLen},
                    TextCase{{"ProgramNameIndexed"}, effGetProgramNameIndexed, kVstMaxProgNameLen},
                    TextCase{{"ParameterLabel"}, effGetParamLabel, kVstMaxParamStrLen},
                    TextCase{{"ParameterDisplay"}, effGetParamDisplay, kVstMaxParamStrLen},
                    TextCase{{"ParameterName"}, effGetParamName, kVstMaxParamStrLen},
                    TextCase{{"EffectName"}, effGetEffectName, kVstMaxEffectNameLen},
                    TextCase{{"VendorString"}, effGetVendorString, kVstMaxVendorStrLen},
                    TextCase{{"ProductString"}, effGetProductString, kVstMaxProductStrLen}),
    mivotest::CaseName());

TEST(DispatcherText, HostTextsAreReadNoFurtherThanTheirLimit)
{
    auto* effect = new ProbeEffect;
    Vst2Effect host(effect->getAeffect());
    // Unterminated: 30 characters and no zero. Only the limit may be read.
    char name[30];
    // The memset leaves no zero anywhere in name, so only the dispatcher's limit can stop the
    // read.
    std::memset(name, 'n', sizeof name);
    host.dispatch(effSetProgramName, 0, 0, name);
    // The probe stored exactly kVstMaxProgNameLen of the 30 characters, which shows the read
    // stopped at the limit.
    EXPECT_EQ(effect->programName, std::string(kVstMaxProgNameLen, 'n'));

    // A terminated text shorter than any limit must come through whole; the probe's canDo always
    // answers 1.
    char capability[] = "sendVstEvents";
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, capability), 1);
    EXPECT_EQ(effect->capability, "sendVstEvents");
}

struct NullCase : mivotest::NamedCase {
    VstInt32 opcode;
    bool valuePointer; // value carries a (valid) pointer, ptr is null
    bool ptrPointer;   // ptr carries a (valid) pointer, value is null
};

class DispatcherNullPointer : public testing::TestWithParam<NullCase> {};

// valid points at a real arrangement, or, for effGetSpeakerArrangement, at a pointer to one,
// because that operation takes pointers to pointers. Every case leaves at least one argument null,
// and the dispatcher must answer 0.
TEST_P(DispatcherNullPointer, IsRefusedWithoutReachingTheEffect)
{
    auto* effect = new ProbeEffect;
    Vst2Effect host(effect->getAeffect());
    VstSpeakerArrangement arrangement{};
    VstSpeakerArrangement* arrangementPointer = &arrangement;
    void* valid = GetParam().opcode == effGetSpeakerArrangement ? static_cast<void*>(&arrangementPointer)
                                                                : static_cast<void*>(&arrangement);
    const VstIntPtr value = GetParam().valuePointer ? reinterpret_cast<VstIntPtr>(valid) : 0;
    void* ptr = GetParam().ptrPointer ? valid : nullptr;
    EXPECT_EQ(host.dispatch(GetParam().opcode, 0, value, ptr), 0);
    // Every probe operation except processReplacing counts itself in reached, so 0 shows the
    // refusal came from the dispatcher.
    EXPECT_EQ(effect->operationCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DispatcherNullPointer,
    testing::Values(NullCase{{"SetProgramName"}, effSetProgramName, false, false},
                    NullCase{{"GetProgramName"}, effGetProgramName, false, false},
                    NullCase{{"ParameterLabel"}, effGetParamLabel, false, false},
                    NullCase{{"ParameterDisplay"}, effGetParamDisplay, false, false},
                    NullCase{{"ParameterName"}, effGetParamName, false, false},
                    NullCase{{"GetChunk"}, effGetChunk, false, false},
                    NullCase{{"SetChunk"}, effSetChunk, true, false},
                    NullCase{{"ProgramNameIndexed"}, effGetProgramNameIndexed, false, false},
                    NullCase{{"OfflinePrepare"}, effOfflinePrepare, true, false},
                    NullCase{{"SetArrangementWithoutOutput"}, effSetSpeakerArrangement, true, false},
                    NullCase{{"SetArrangementWithoutInput"}, effSetSpeakerArrangement, false, true},
                    NullCase{{"GetArrangementWithoutOutput"}, effGetSpeakerArrangement, true, false},
                    NullCase{{"GetArrangementWithoutInput"}, effGetSpeakerArrangement, false, true},
                    NullCase{{"EffectName"}, effGetEffectName, false, false},
                    NullCase{{"VendorString"}, effGetVendorString, false, false},
                    NullCase{{"ProductString"}, effGetProductString, false, false},
                    NullCase{{"CanDo"}, effCanDo, false, false},
                    NullCase{{"ParameterProperties"}, effGetParameterProperties, false, false}),
    mivotest::CaseName());

TEST(Dispatcher, RefusesANegativeChunkSize)
{
    auto* effect = new ProbeEffect;
    Vst2Effect host(effect->getAeffect());
    unsigned char bytes[4] = {};
    // Casting -1 to size_t gives the largest size, which the dispatcher must refuse without
    // reaching setChunk.
    EXPECT_EQ(host.setChunk(bytes, static_cast<std::size_t>(-1)), 0);
    EXPECT_EQ(effect->operationCalls, 0);
    // A real four-byte chunk must pass its size to the probe unchanged.
    host.setChunk(bytes, sizeof bytes);
    EXPECT_EQ(effect->chunkSize, 4);
}

// With throwing set, each probe operation counts itself and then throws. The dispatcher and the
// record's parameter functions must catch the exception: the text answer is 0 with the guard
// intact, setParameter returns normally, and getParameter answers 0.0 instead of the probe's 0.5.
TEST(Dispatcher, KeepsExceptionsFromTheHost)
{
    auto* effect = new ProbeEffect;
    Vst2Effect host(effect->getAeffect());
    effect->throwing = true;
    const mivotest::TextAnswer name = host.text(effGetEffectName, 0, kVstMaxEffectNameLen);
    EXPECT_EQ(name.result, 0);
    EXPECT_TRUE(name.guardIntact);
    host.get()->setParameter(host.get(), 0, 0.5f);
    EXPECT_EQ(host.get()->getParameter(host.get(), 0), 0.0f);
    // Three calls: getEffectName, setParameter and getParameter each counted once before throwing,
    // so every call did reach the probe.
    EXPECT_EQ(effect->operationCalls, 3);
}

TEST(Dispatcher, SkipsBlocksWithoutFramesOrChannels)
{
    auto* effect = new ProbeEffect;
    Vst2Effect host(effect->getAeffect());
    float sample = 0.25f;
    float* channel = &sample;
    AEffect* record = host.get();
    // A null input, a null output or zero frames must each stop the block before the probe, whose
    // copy would dereference inputs[0] and outputs[0].
    record->processReplacing(record, nullptr, &channel, 1);
    record->processReplacing(record, &channel, nullptr, 1);
    record->processReplacing(record, &channel, &channel, 0);
    EXPECT_EQ(effect->processCalls, 0);
    // A real block reaches the probe exactly once and comes back equal to its input, because the
    // probe copies input 0 to output 0.
    EXPECT_EQ(host.process({{0.5f, -0.5f}}, 1), (std::vector<std::vector<float>>{{0.5f, -0.5f}}));
    EXPECT_EQ(effect->processCalls, 1);
}

TEST(Dispatcher, DeletesTheEffectOnClose)
{
    bool deleted = false;
    // The probe sets deleted from its destructor, so the flag shows whether effClose destroyed the
    // effect.
    Vst2Effect host((new ProbeEffect(nullptr, &deleted))->getAeffect());
    EXPECT_EQ(host.close(), 1);
    EXPECT_TRUE(deleted);
}

} // namespace
