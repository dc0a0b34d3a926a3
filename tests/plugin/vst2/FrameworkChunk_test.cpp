// The framework's state chunk: the state document as XML text, from one effect to another.
#include "NestedXml.h"
#include "StateDocumentXml.h"
#include "TestVST2Effect.h"
#include "Vst2TestHost.h"

#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

// The chunk is XML text, so tests search and compare it as a string.
std::string textOf(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Members are initialized in declaration order, so the host exists before either effect is made.
// Every test gets a separate source and target, so a chunk can be carried from one effect to the
// other.
class FrameworkChunk : public testing::Test {
protected:
    Vst2TestHost host;
    TestVST2Effect* source = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect sourceEffect{source->getAeffect()};
    TestVST2Effect* target = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect targetEffect{target->getAeffect()};
};

TEST_F(FrameworkChunk, CarriesTheStateToAnotherEffect)
{
    sourceEffect.get()->setParameter(sourceEffect.get(), ParamTarget, 0.25f);
    sourceEffect.get()->setParameter(sourceEffect.get(), ParamSurroundChannelOrder, 1.0f);
    const std::vector<unsigned char> chunk = sourceEffect.chunk();
    const std::string text = textOf(chunk);
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the XML declaration.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_NE(text.find("encoding=\"utf-8\""), std::string::npos);
    // The chunk's size counts the text alone, with no terminating NUL.
    EXPECT_NE(text.back(), '\0');

    // setChunk is expected to return 0 here and for every refused chunk below, so only the state
    // that follows tells whether the chunk was taken.
    EXPECT_EQ(targetEffect.setChunk(chunk.data(), chunk.size()), 0);
    EXPECT_FLOAT_EQ(targetEffect.get()->getParameter(targetEffect.get(), ParamTarget), 0.25f);
    EXPECT_FLOAT_EQ(targetEffect.get()->getParameter(targetEffect.get(), ParamSurroundChannelOrder), 1.0f);
    EXPECT_FLOAT_EQ(target->GetPrograms().at(0).values.at(ParamTarget), 0.25f);
    EXPECT_FLOAT_EQ(target->GetPrograms().at(0).values.at(ParamSurroundChannelOrder), 1.0f);
    // The values reach the host as automation, and the editor hears of the new state.
    EXPECT_FALSE(host.calls(audioMasterAutomate).empty());
    ASSERT_FALSE(target->Editor()->documents.empty());
    EXPECT_EQ(target->Editor()->documents.back().get<std::string>("PluginState.PluginInfo.Action"), "GUIWantsUpdate");

    // And back again, unchanged.
    EXPECT_EQ(textOf(targetEffect.chunk()), text);
}

TEST_F(FrameworkChunk, IsAFreshBufferEveryTime)
{
    const void* first = nullptr;
    const void* second = nullptr;
    // The two requests differ only in their flag, yet they must return equal bytes from different
    // buffers.
    const std::vector<unsigned char> firstBytes = sourceEffect.chunk(false, &first);
    const std::vector<unsigned char> secondBytes = sourceEffect.chunk(true, &second);
    EXPECT_NE(first, second);
    EXPECT_EQ(firstBytes, secondBytes);
}

TEST_F(FrameworkChunk, ThatDoesNotParseChangesNothing)
{
    const std::string text = textOf(sourceEffect.chunk());
    targetEffect.get()->setParameter(targetEffect.get(), ParamTarget, 0.75f);
    // Half the text ends inside an element, so it cannot parse; a zero length below must be
    // refused the same way.
    const std::string cut = text.substr(0, text.size() / 2);
    EXPECT_EQ(targetEffect.setChunk(cut.data(), cut.size()), 0);
    EXPECT_FLOAT_EQ(targetEffect.get()->getParameter(targetEffect.get(), ParamTarget), 0.75f);
    EXPECT_EQ(targetEffect.setChunk(text.data(), 0), 0);
    EXPECT_FLOAT_EQ(targetEffect.get()->getParameter(targetEffect.get(), ParamTarget), 0.75f);
}

// Nested deeper than a state document can be (50,000 levels overflowed the reader's stack) or
// longer: refused unread, as a text that does not parse.
TEST_F(FrameworkChunk, OutOfTheStateBoundsChangesNothing)
{
    std::string longDocument = textOf(sourceEffect.chunk());
    // Inserting kMaxStateDocumentBytes blanks before the closing tag keeps the document well
    // formed while making it longer than the limit.
    longDocument.insert(longDocument.find("</PluginState>"), std::string(kMaxStateDocumentBytes, ' '));
    targetEffect.get()->setParameter(targetEffect.get(), ParamTarget, 0.75f);
    const std::size_t documentsBefore = target->Editor()->documents.size();
    // For both refused texts, the live value, program 0 and the editor's document count must all
    // stay as they were.
    for (const std::string& refused : {mivotest::nestedXml(50000), longDocument}) {
        EXPECT_EQ(targetEffect.setChunk(refused.data(), refused.size()), 0);
        EXPECT_FLOAT_EQ(targetEffect.get()->getParameter(targetEffect.get(), ParamTarget), 0.75f);
        EXPECT_FLOAT_EQ(target->GetPrograms().at(0).values.at(ParamTarget), 0.75f);
    }
    EXPECT_EQ(target->Editor()->documents.size(), documentsBefore);
}

TEST_F(FrameworkChunk, OfABankKeepsProgramZeroInsideZeroToOne)
{
    std::string text = textOf(sourceEffect.chunk());
    // Target's value (first parameter, written first) made 7.5: the program takes 1.
    const std::size_t value = text.find("<Value>");
    ASSERT_NE(value, std::string::npos);
    // Replaces everything from "<Value>" up to the next "</Value>", so the first value element now
    // holds 7.5.
    text.replace(value, text.find("</Value>", value) - value, "<Value>7.5");
    targetEffect.setChunk(text.data(), text.size());
    // 7.5 lies above the range and is clamped to 1 in program 0 as well as in the live parameter.
    EXPECT_FLOAT_EQ(target->GetPrograms().at(0).values.at(ParamTarget), 1.0f);
    EXPECT_FLOAT_EQ(targetEffect.get()->getParameter(targetEffect.get(), ParamTarget), 1.0f);
}

} // namespace
