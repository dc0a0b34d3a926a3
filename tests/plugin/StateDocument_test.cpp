/*
 * Tests how the plug-in DSP object writes its state into a property tree and reads one back. The
 * fixture's object has a two-byte chunk and records the chunks and parameter indices it receives,
 * while a recording sink captures what each read sends to the editor. The tests cover the starting
 * document, an XML round trip into a second object, and number text under a decimal-comma locale.
 * They also cover parameter children applied in order up to the first bad one, PluginInfo entries
 * each read on its own, the name check that refuses another product's document, and
 * ApplyParametersTree, which skips that check.
 */
#include "FakeTickCounter.h"
#include "ProductParameters.h"
#include "RecordingSink.h"
#include "TestPlugInDSP.h"

#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include <array>
#include <locale>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A plug-in DSP object with two bytes of its own, as the product has, that also records the value
// indices it is asked to set.
class StatePlugInDSP : public TestPlugInDSP
{
public:
    // The size is returned through the reference, and the pointer points into the member array, so
    // it stays valid while the object lives.
    const unsigned char* GetDSPChunk(int& size) override
    {
        size = 2;
        return chunk.data();
    }
    void SetDSPChunk(const unsigned char* bytes, int size) override
    {
        // Each call is kept as its own byte vector, so tests can check both how many calls came
        // and what each one held.
        received.emplace_back(bytes, bytes + size);
    }
    void SetParameter(int index, float normalised, int* changedIndices, int* changedCount) override
    {
        // The index is recorded before forwarding, so setIndices lists every call in order,
        // whatever the base class then does with it.
        setIndices.push_back(index);
        TestPlugInDSP::SetParameter(index, normalised, changedIndices, changedCount);
    }

    // The default bytes are 4, 1. The round-trip test zeroes them in the receiving object, so
    // received bytes can only come from the document.
    std::array<unsigned char, 2> chunk{4, 1};
    std::vector<std::vector<unsigned char>> received;
    std::vector<int> setIndices;
};

std::string parameterPath(int id, const char* key)
{
    // Children are named "Par" followed by the parameter id, not the enum value, for example
    // "PluginState.Parameters.Par" + id + ".Value".
    return "PluginState.Parameters.Par" + std::to_string(id) + "." + key;
}

class StateDocument : public testing::Test
{
protected:
    StateDocument() { dsp.SetEditorSink(&sink); }

    // The object's own document, as a host would store it.
    PluginStateDocument written()
    {
        PluginStateDocument document;
        dsp.GetStateDocument(document);
        return document;
    }

    // Reads document and keeps only what the read sent and set.
    void read(const PluginStateDocument& document)
    {
        // Both records are cleared first, so the test sees only the effects of this read.
        sink.clear();
        dsp.setIndices.clear();
        dsp.SetStateDocument(document);
    }

    bool updateSent() const
    {
        for (const std::string& text : sink.texts)
        {
            // The read's success shows only as this exact text among the sent texts.
            if (text == "UpdateParameterValues")
            {
                return true;
            }
        }
        return false;
    }

    // ticks is declared first, so the fake counter is built before dsp and destroyed after it.
    FakeTickCounter ticks;
    RecordingSink sink;
    StatePlugInDSP dsp;
};

TEST_F(StateDocument, BeforeAnyLoadItShowsTheStartingState)
{
    // Before any load, the document shows CurrentPreset "-", PresetModified false and Zoom 1.
    const PluginStateDocument document = written();

    const auto& info = document.get_child("PluginState.PluginInfo");
    EXPECT_EQ(info.get<std::string>("Version"), "0");
    EXPECT_EQ(info.get<std::string>("Name"), "Sorvin Effect");
    EXPECT_EQ(info.get<std::string>("Zoom"), "1");
    EXPECT_EQ(info.get<std::string>("Action"), "PluginState");
    EXPECT_EQ(info.get<std::string>("CurrentPreset"), "-");
    EXPECT_EQ(info.get<std::string>("PresetModified"), "false");

    const auto& parameters = document.get_child("PluginState.Parameters");
    ASSERT_EQ(parameters.size(), 8u);
    // Children are expected in id order, starting at kValueIndexBase.
    int id = kValueIndexBase;
    for (const auto& [name, child] : parameters)
    {
        EXPECT_EQ(name, "Par" + std::to_string(id));
        EXPECT_EQ(child.get<int>("Index"), id);
        EXPECT_EQ(child.get<std::string>("Name"), dsp.GetCurrentDSP()->GetDescriptor(id)->name);
        EXPECT_EQ(child.get<float>("Value"), dsp.GetParameter(id)) << id;
        ++id;
    }
    EXPECT_EQ(document.get<std::string>(parameterPath(kValueIndexBase, "Name")), "Target");
    // The float 0.4 written with nine significant digits gives "0.400000006", which is enough to
    // read back the identical float.
    EXPECT_EQ(document.get<std::string>(parameterPath(kValueIndexBase, "Value")), "0.400000006");
    // The two bytes 4, 1 as four characters ending in one pad.
    EXPECT_EQ(document.get<std::string>("PluginState.DSPChunk.Data"), "BAE=");
}

// An object with no bytes of its own still writes a DSPChunk branch, empty and with no data.
TEST(StateDocumentWithoutOwnBytes, TheChunkBranchIsThereAndEmpty)
{
    TestPlugInDSP plain;
    PluginStateDocument document;
    plain.GetStateDocument(document);
    const auto chunk = document.get_child_optional("PluginState.DSPChunk");
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk->empty());
    EXPECT_EQ(chunk->data(), "");
}

TEST_F(StateDocument, XmlRoundTripRestoresTheState)
{
    // Preset 6 is loaded and the zoom is set through an editor message. After 600 ms, past the
    // echo window, two parameters change, so the written state counts as modified.
    dsp.LoadPreset(6);
    dsp.HandleEditorMessage("setZoomFactrMSg1.25");
    ticks.advance(600);
    dsp.SetParameterValue(parameterId(ParamTarget), 0.3f);
    dsp.SetParameterValue(parameterId(ParamSurroundChannelOrder), 1.0f);

    // The state goes through XML text and back, so the second object reads only what survives
    // serialisation.
    std::ostringstream xml;
    boost::property_tree::write_xml(xml, written());
    PluginStateDocument parsed;
    std::istringstream in(xml.str());
    boost::property_tree::read_xml(in, parsed);

    RecordingSink otherSink;
    StatePlugInDSP other;
    other.SetEditorSink(&otherSink);
    other.chunk = {0, 0};
    other.SetStateDocument(parsed);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(other.GetParameter(kValueIndexBase + i), dsp.GetParameter(kValueIndexBase + i)) << i;
    }
    EXPECT_EQ(other.GetCurrentPresetName(), "CD Master");
    EXPECT_TRUE(other.IsPresetModified());
    EXPECT_EQ(other.GetZoom(), 1.25f);
    EXPECT_EQ(other.received, (std::vector<std::vector<unsigned char>>{{4, 1}}));
    EXPECT_TRUE(other.IsStateLoaded());
    // The read gives one ParameterChanged per parameter, then one update text and one
    // GUIWantsUpdate document.
    EXPECT_EQ(otherSink.parameterChanges.size(), 8u);
    EXPECT_EQ(otherSink.texts, std::vector<std::string>{"UpdateParameterValues"});
    ASSERT_EQ(otherSink.documents.size(), 1u);
    EXPECT_EQ(otherSink.documents[0].action(), "GUIWantsUpdate");
}

// A numeric punctuation with a decimal comma, as many host locales have.
class DecimalComma : public std::numpunct<char>
{
protected:
    // Only the decimal point changes; every other part of the classic punctuation stays.
    char do_decimal_point() const override { return ','; }
};

class GlobalLocale
{
public:
    // std::locale::global returns the previous global locale, which the destructor restores so
    // later tests run under it.
    explicit GlobalLocale(const std::locale& locale) : previous_(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(previous_); }

private:
    std::locale previous_;
};

TEST_F(StateDocument, NumbersStayClassicUnderAHostLocaleWithADecimalComma)
{
    dsp.HandleEditorMessage("setZoomFactrMSg1.25");
    // The locale takes ownership of the new facet.
    GlobalLocale comma(std::locale(std::locale::classic(), new DecimalComma));
    {
        // The locale really is in effect for the property tree's own translators.
        PluginStateDocument probe;
        probe.put("x", 0.5f);
        // This shows that the property tree's default translators follow the global locale. The
        // checks below can therefore pass only if the object writes and reads numbers in the
        // classic form itself.
        ASSERT_EQ(probe.get<std::string>("x"), "0,5");
    }

    PluginStateDocument document = written();
    // The point must stay a point under the comma locale, not become a comma.
    EXPECT_EQ(document.get<std::string>(parameterPath(kValueIndexBase, "Value")), "0.400000006");
    EXPECT_EQ(document.get<std::string>("PluginState.PluginInfo.Zoom"), "1.25");

    document.put(parameterPath(kValueIndexBase, "Value"), "0.25");
    document.put("PluginState.PluginInfo.Zoom", "2.5");
    // Texts with a point must still read as 0.25 and 2.5 under the comma locale.
    read(document);
    EXPECT_EQ(dsp.GetParameter(kValueIndexBase), 0.25f);
    EXPECT_EQ(dsp.GetZoom(), 2.5f);
    EXPECT_TRUE(updateSent());
}

struct Child
{
    std::string value;
    int indexOffset;                 // the Index is kValueIndexBase + indexOffset ...
    const char* indexText = nullptr; // ... unless this text is given
};

struct ParametersCase
{
    const char* name;
    std::vector<Child> children;
    std::vector<std::pair<int, float>> applied; // (index offset, value) in order
    bool updateSent;
};

std::ostream& operator<<(std::ostream& out, const ParametersCase& row)
{
    return out << row.name;
}

class ReadingParameters : public StateDocument, public testing::WithParamInterface<ParametersCase>
{
};

TEST_P(ReadingParameters, AppliesTheChildrenInDocumentOrderUpToTheFirstBadOne)
{
    const ParametersCase& row = GetParam();
    // The whole Parameters branch is replaced by the case's children. Each child is named
    // "Whatever" and carries the Name "ignored", so only Index and Value can matter.
    PluginStateDocument document = written();
    PluginStateDocument parameters;
    for (const Child& child : row.children)
    {
        PluginStateDocument entry;
        entry.put("Name", "ignored");
        entry.put("Value", child.value);
        entry.put("Index", child.indexText != nullptr ? std::string(child.indexText)
                                                      : std::to_string(kValueIndexBase + child.indexOffset));
        parameters.push_back({"Whatever", entry});
    }
    document.put_child("PluginState.Parameters", parameters);

    read(document);

    std::vector<std::pair<int, float>> expected;
    std::vector<int> expectedIndices;
    for (const auto& [offset, value] : row.applied)
    {
        expected.emplace_back(kValueIndexBase + offset, value);
        expectedIndices.push_back(kValueIndexBase + offset);
    }
    EXPECT_EQ(sink.parameterChanges, expected);
    EXPECT_EQ(dsp.setIndices, expectedIndices);
    // Only the last value per index should remain, because a duplicate index is applied twice and
    // the second value stays.
    std::map<int, float> last;
    for (const auto& [index, value] : expected)
    {
        last[index] = value;
    }
    for (const auto& [index, value] : last)
    {
        EXPECT_EQ(dsp.GetParameter(index), value) << index;
    }
    // The update text is expected only when no child stopped the step; the first bad child ends
    // the step before any update.
    EXPECT_EQ(updateSent(), row.updateSent);
    // The editor hears about the read whatever became of the parameters.
    ASSERT_EQ(sink.documents.size(), 1u);
    EXPECT_EQ(sink.documents[0].action(), "GUIWantsUpdate");
}

INSTANTIATE_TEST_SUITE_P(
    Children, ReadingParameters,
    testing::Values(
        ParametersCase{"ValueAboveOneIsClamped", {{"1.7", 0}}, {{0, 1.0f}}, true},
        ParametersCase{"ValueBelowZeroIsClamped", {{"-0.2", 1}}, {{1, 0.0f}}, true},
        ParametersCase{"DuplicateIndexTheSecondWins", {{"0.25", 2}, {"0.75", 2}}, {{2, 0.25f}, {2, 0.75f}}, true},
        ParametersCase{"TextInTheThirdChildEndsTheStep",
                       {{"0.1", 0}, {"0.2", 1}, {"abc", 2}, {"0.4", 3}},
                       {{0, 0.1f}, {1, 0.2f}},
                       false},
        ParametersCase{"NaNInTheThirdChildEndsTheStep",
                       {{"0.1", 0}, {"0.2", 1}, {"nan", 2}, {"0.4", 3}},
                       {{0, 0.1f}, {1, 0.2f}},
                       false},
        ParametersCase{"IndexThatIsNoNumberEndsTheStep", {{"0.1", 0}, {"0.2", 0, "one"}, {"0.4", 3}}, {{0, 0.1f}}, false},
        ParametersCase{"IndicesOutsideTheParametersAreSkipped",
                       {{"1", 20}, {"0.3", -1}, {"0.6", 8}, {"0.5", 7}},
                       {{7, 0.5f}},
                       true},
        ParametersCase{"NoChildren", {}, {}, true}),
    [](const testing::TestParamInfo<ParametersCase>& info) { return info.param.name; });

TEST_F(StateDocument, WithoutChunkBranchTheRestIsStillRead)
{
    PluginStateDocument document = written();
    // With the chunk branch removed, no chunk reaches the object, yet the preset name, flag, zoom
    // and parameter still load.
    document.get_child("PluginState").erase("DSPChunk");
    document.put("PluginState.PluginInfo.CurrentPreset", "Film");
    document.put("PluginState.PluginInfo.PresetModified", "true");
    document.put("PluginState.PluginInfo.Zoom", "2");
    document.put(parameterPath(kValueIndexBase + 3, "Value"), "0.125");

    read(document);

    EXPECT_TRUE(dsp.received.empty());
    EXPECT_EQ(dsp.GetCurrentPresetName(), "Film");
    EXPECT_TRUE(dsp.IsPresetModified());
    EXPECT_EQ(dsp.GetZoom(), 2.0f);
    EXPECT_EQ(dsp.GetParameter(kValueIndexBase + 3), 0.125f);
    EXPECT_TRUE(updateSent());
}

struct InfoCase
{
    const char* name;
    std::optional<std::string> currentPreset;
    std::optional<std::string> presetModified;
    std::optional<std::string> zoom;
    std::optional<std::string> chunkData;
    std::string expectedPreset;
    bool expectedModified;
    float expectedZoom;
    std::vector<std::vector<unsigned char>> expectedChunks;
};

std::ostream& operator<<(std::ostream& out, const InfoCase& row)
{
    return out << row.name;
}

class ReadingPluginInfo : public StateDocument, public testing::WithParamInterface<InfoCase>
{
};

TEST_P(ReadingPluginInfo, EachEntryIsTakenOnItsOwn)
{
    const InfoCase& row = GetParam();
    PluginStateDocument document = written();
    auto& info = document.get_child("PluginState.PluginInfo");
    // setOrErase either puts the case's text or removes the key, so missing, malformed and valid
    // entries are each tried on their own.
    const auto setOrErase = [&info](const char* key, const std::optional<std::string>& value) {
        if (value)
        {
            info.put(key, *value);
        }
        else
        {
            info.erase(key);
        }
    };
    setOrErase("CurrentPreset", row.currentPreset);
    setOrErase("PresetModified", row.presetModified);
    setOrErase("Zoom", row.zoom);
    auto& chunk = document.get_child("PluginState.DSPChunk");
    if (row.chunkData)
    {
        chunk.put("Data", *row.chunkData);
    }
    else
    {
        chunk.erase("Data");
    }

    read(document);

    EXPECT_EQ(dsp.GetCurrentPresetName(), row.expectedPreset);
    EXPECT_EQ(dsp.IsPresetModified(), row.expectedModified);
    EXPECT_EQ(dsp.GetZoom(), row.expectedZoom);
    EXPECT_EQ(dsp.received, row.expectedChunks);
    EXPECT_TRUE(updateSent());
}

using Bytes = std::vector<std::vector<unsigned char>>;

// Worked cases: without CurrentPreset the name stays "-" and the flag is not taken either. "maybe"
// leaves the flag false but keeps the name, and "1" reads as true. A zoom of 0, a negative number,
// nan, text or no zoom at all leaves 1.0. Only the "BwA=" data reaches SetDSPChunk, as bytes 7, 0;
// the other data texts and a missing Data give no call.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReadingPluginInfo,
    testing::Values(
        InfoCase{"AllPresent", "Film", "true", "2.5", "BwA=", "Film", true, 2.5f, Bytes{{7, 0}}},
        InfoCase{"WithoutCurrentPresetTheFlagIsSkippedToo", std::nullopt, "true", "2.5", "BwA=", "-", false, 2.5f,
                 Bytes{{7, 0}}},
        InfoCase{"WithoutFlagTheNameStays", "Film", std::nullopt, "2.5", "BwA=", "Film", false, 2.5f, Bytes{{7, 0}}},
        InfoCase{"FlagThatIsNoBooleanKeepsTheName", "Film", "maybe", "2.5", "BwA=", "Film", false, 2.5f,
                 Bytes{{7, 0}}},
        InfoCase{"FlagAsDigit", "Film", "1", "2.5", "BwA=", "Film", true, 2.5f, Bytes{{7, 0}}},
        InfoCase{"ZoomZeroIsRefused", "Film", "true", "0", "BwA=", "Film", true, 1.0f, Bytes{{7, 0}}},
        InfoCase{"ZoomNegativeIsRefused", "Film", "true", "-1.5", "BwA=", "Film", true, 1.0f, Bytes{{7, 0}}},
        InfoCase{"ZoomNaNIsRefused", "Film", "true", "nan", "BwA=", "Film", true, 1.0f, Bytes{{7, 0}}},
        InfoCase{"ZoomTextIsRefused", "Film", "true", "large", "BwA=", "Film", true, 1.0f, Bytes{{7, 0}}},
        InfoCase{"ZoomMissing", "Film", "true", std::nullopt, "BwA=", "Film", true, 1.0f, Bytes{{7, 0}}},
        InfoCase{"ChunkOfOneByteIsIgnored", "Film", "true", "2.5", "Bw==", "Film", true, 2.5f, Bytes{}},
        InfoCase{"ChunkOfThreeBytesIsIgnored", "Film", "true", "2.5", "BwAB", "Film", true, 2.5f, Bytes{}},
        InfoCase{"ChunkWithoutDataIsIgnored", "Film", "true", "2.5", std::nullopt, "Film", true, 2.5f, Bytes{}}),
    [](const testing::TestParamInfo<InfoCase>& info) { return info.param.name; });

struct GuardCase
{
    const char* name;
    std::optional<std::string> incomingName;
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const GuardCase& row)
{
    return out << row.name;
}

class NameGuard : public StateDocument, public testing::WithParamInterface<GuardCase>
{
};

// A refused document changes nothing: the preset stays "-", Target keeps 0.4, no document is sent
// and IsStateLoaded stays false. A missing Name is accepted, but an empty one is refused like
// another product's name.
TEST_P(NameGuard, RefusesOnlyADocumentOfAnotherProduct)
{
    const GuardCase& row = GetParam();
    PluginStateDocument document = written();
    document.put("PluginState.PluginInfo.CurrentPreset", "Film");
    document.put(parameterPath(kValueIndexBase, "Value"), "0.125");
    if (row.incomingName)
    {
        document.put("PluginState.PluginInfo.Name", *row.incomingName);
    }
    else
    {
        document.get_child("PluginState.PluginInfo").erase("Name");
    }

    read(document);

    EXPECT_EQ(dsp.GetCurrentPresetName(), row.accepted ? "Film" : "-");
    EXPECT_EQ(dsp.GetParameter(kValueIndexBase), row.accepted ? 0.125f : 0.4f);
    EXPECT_EQ(sink.documents.size(), row.accepted ? 1u : 0u);
    EXPECT_EQ(dsp.IsStateLoaded(), row.accepted);
}

INSTANTIATE_TEST_SUITE_P(Names, NameGuard,
                         testing::Values(GuardCase{"OwnName", "Sorvin Effect", true},
                                         GuardCase{"NoName", std::nullopt, true},
                                         GuardCase{"OtherProduct", "Other Product", false},
                                         GuardCase{"EmptyName", "", false}),
                         [](const testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

TEST_F(StateDocument, PastedParametersAreReadWithoutTheNameGuard)
{
    PluginStateDocument document = written();
    document.put("PluginState.PluginInfo.Name", "Other Product");
    document.put(parameterPath(kValueIndexBase, "Value"), "0.125");

    // An empty result is expected here, and the other product's Name does not block the
    // parameters.
    EXPECT_TRUE(dsp.ApplyParametersTree(document).empty());
    EXPECT_EQ(dsp.GetParameter(kValueIndexBase), 0.125f);
    EXPECT_TRUE(updateSent());

    sink.clear();
    // With Parameters removed, the new CurrentPreset is not taken and nothing is sent to the
    // editor, so only parameters come from this path.
    document.get_child("PluginState").erase("Parameters");
    document.put("PluginState.PluginInfo.CurrentPreset", "Film");
    EXPECT_TRUE(dsp.ApplyParametersTree(document).empty());
    EXPECT_EQ(dsp.GetCurrentPresetName(), "-");
    EXPECT_TRUE(sink.documents.empty());
}
} // namespace
