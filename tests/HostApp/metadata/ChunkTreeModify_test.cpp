/*
 * Tests of modifyPath on parsed trees. Values set in the tree's Chunk_Global field maps become
 * new, changed or removed chunks, and the modified and resized flags are checked on each node up
 * to the root. Where a new chunk lands depends on whether fmt exists and on metadataAfterData. An
 * empty value removes an item, and a list left with no items goes with it. A last group copies
 * nodes into another tree's global and checks that the copies are deep and do not write into that
 * tree's fields.
 */
#include "ChunkTreeFixture.h"
#include "Riff_WAVE_INFO.h"
#include "Riff_WAVE_bext.h"
#include "Riff_WAVE_cstm.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
const ChunkCode iart = fourCharacterCode("IART");
const ChunkCode inam = fourCharacterCode("INAM");

// --- Placing new chunks -----------------------------------------------------------

struct PlacementCase
{
    const char* name;
    bool withFmt;
    bool metadataAfterData;
    // The expected children of the WAVE form, in the comma-joined form that childCodes gives.
    const char* expectedCodes;
};

class NewInfoList : public ChunkTreeTest, public testing::WithParamInterface<PlacementCase>
{
};

// A new INFO list goes right after fmt. It goes to the end when metadataAfterData is set or there
// is no fmt.
TEST_P(NewInfoList, GoesAfterFmtOrToTheEnd)
{
    const PlacementCase& c = GetParam();
    WavFixtureBuilder fixture;
    if (c.withFmt)
    {
        fixture.fmt();
    }
    fixture.chunk("abcd", Bytes(2)).data(patternBytes(8)).chunk("efgh", Bytes(2));
    ParseOutcome outcome = parseValid(
        fixture, c.metadataAfterData ? ParseOptions().with(&ParseOptions::metadataAfterData) : ParseOptions());
    // The fixture has no INFO list, so the map is created here and modifyPath has to build the
    // list and its item.
    outcome.global().infoFields.emplace()["IART"] = u"Artist";

    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::info, iart);

    const Riff_Base& form = *waveForm(*outcome.root);
    EXPECT_EQ(childCodes(form), c.expectedCodes);
    const Riff_Base& list = *childWithCode(form, ChunkCodes::info);
    EXPECT_NE(dynamic_cast<const Riff_WAVE_INFO*>(&list), nullptr);
    EXPECT_EQ(list.level(), 2u);
    // 12 is the 8-byte chunk header plus the 4-byte list type. An offset of -1 marks a node not
    // read from the file, as for the copies further down.
    EXPECT_EQ(list.headerSize(), 12u);
    EXPECT_EQ(list.headerOffset(), -1);
    ASSERT_EQ(childCodes(list), "IART");
    const Riff_Base& item = *list.children()[0];
    EXPECT_EQ(item.level(), 3u);
    EXPECT_EQ(item.payload(), bytesOf("Artist"));
    // The flags are set on every ancestor of the new item: list, form and root.
    EXPECT_TRUE(item.modified() && item.resized());
    EXPECT_TRUE(list.modified() && list.resized());
    EXPECT_TRUE(form.modified() && form.resized());
    EXPECT_TRUE(outcome.root->modified() && outcome.root->resized());
}

INSTANTIATE_TEST_SUITE_P(Placement, NewInfoList,
                         testing::Values(PlacementCase{"AfterFmt", true, false, "fmt ,LIST/INFO,abcd,data,efgh"},
                                         PlacementCase{"AtTheEndWithMetadataAfterData", true, true,
                                                       "fmt ,abcd,data,efgh,LIST/INFO"},
                                         PlacementCase{"AtTheEndWithoutFmt", false, false, "abcd,data,efgh,LIST/INFO"}),
                         testing::PrintToStringParamName());

// The loop calls axml before bext, yet bext ends up right after fmt. The other new chunks are
// appended after data in the order of the calls.
TEST_F(ChunkTreeTest, NewBextGoesAfterFmtAndOtherNewChunksToTheEnd)
{
    ParseOutcome outcome = parseValid(pcmFileWith({{"abcd", Bytes(2)}}));
    Chunk_Global& global = outcome.global();
    global.bextFields.emplace()["description"] = u"Take 1";
    global.axmlFields.emplace()["axml"] = u"<a/>";
    global.ixmlFields.emplace()["ixml"] = u"<i/>";
    global.xmpFields.emplace()["xmp"] = u"<x/>";
    global.md5StoredFields.emplace()["md5stored"] = u"00112233445566778899AABBCCDDEEFF";
    for (const ChunkCode code :
         {ChunkCodes::axml, ChunkCodes::bext, ChunkCodes::ixml, ChunkCodes::xmp, ChunkCodes::md5})
    {
        outcome.root->modifyPath(ChunkCodes::wave, code);
    }
    EXPECT_EQ(childCodes(*waveForm(*outcome.root)), "fmt ,bext,abcd,data,axml,iXML,_PMX,MD5 ");
}

// Five inputs must each create nothing: an empty INFO value, an empty bext value, axml fields with
// no key, an item code the form does not know, and a form code absent from the tree. The root
// stays unmodified.
TEST_F(ChunkTreeTest, NothingIsCreatedForAnEmptyValueOrAnUnknownCode)
{
    ParseOutcome outcome = parseValid(pcmFileWith({}));
    Chunk_Global& global = outcome.global();
    global.infoFields.emplace()["IART"] = u"";
    global.bextFields.emplace()["description"] = u"";
    global.axmlFields.emplace();

    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::bext);
    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::axml);
    outcome.root->modifyPath(ChunkCodes::wave, fourCharacterCode("abcd"));
    outcome.root->modifyPath(fourCharacterCode("RIFX"), ChunkCodes::bext);
    EXPECT_EQ(childCodes(*waveForm(*outcome.root)), "fmt ,data");
    EXPECT_FALSE(outcome.root->modified());
}

// --- Removing chunks -----------------------------------------------------------------

TEST_F(ChunkTreeTest, RemovingTheOnlyInfoItemRemovesTheList)
{
    ParseOutcome outcome = parseValid(WavFixtureBuilder().fmt().info({{"INAM", "Title"}}).data(patternBytes(8)));
    (*outcome.global().infoFields)["INAM"] = u"";

    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::info, inam);

    const Riff_Base& form = *waveForm(*outcome.root);
    EXPECT_EQ(childCodes(form), "fmt ,data");
    // The form is resized because it lost the list, but it is not itself removed.
    EXPECT_TRUE(form.modified() && form.resized());
    EXPECT_FALSE(form.removed());
    EXPECT_TRUE(outcome.root->modified());
}

TEST_F(ChunkTreeTest, RemovingOneOfTwoItemsKeepsTheListWithTheOther)
{
    ParseOutcome outcome =
        parseValid(WavFixtureBuilder().fmt().info({{"INAM", "Title"}, {"IART", "Artist"}}).data(patternBytes(8)));
    (*outcome.global().infoFields)["INAM"] = u"";

    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::info, inam);

    const Riff_Base& list = *childWithCode(*waveForm(*outcome.root), ChunkCodes::info);
    EXPECT_EQ(childCodes(list), "IART");
    EXPECT_TRUE(list.modified() && list.resized());
    EXPECT_FALSE(list.removed());
    // The remaining item keeps its bytes, so it is not flagged, though its list is.
    EXPECT_FALSE(list.children()[0]->modified());
}

TEST_F(ChunkTreeTest, ChangingAnItemMarksThePathUpToTheRootAndNothingBeside)
{
    ParseOutcome outcome = parseValid(
        WavFixtureBuilder().fmt().info({{"INAM", "Title"}, {"IART", "Artist"}}).chunk("abcd", Bytes(2)).data(Bytes(8)));
    (*outcome.global().infoFields)["IART"] = u"Another artist";

    // Only the IART item changes; the flags must follow its ancestors and leave its siblings and
    // the other chunks alone.
    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::info, iart);

    const Riff_Base& form = *waveForm(*outcome.root);
    const Riff_Base& list = *childWithCode(form, ChunkCodes::info);
    EXPECT_EQ(list.children()[1]->payload(), bytesOf("Another artist"));
    EXPECT_TRUE(list.children()[1]->modified());
    EXPECT_FALSE(list.children()[0]->modified());
    EXPECT_TRUE(list.modified());
    EXPECT_FALSE(childWithCode(form, fourCharacterCode("abcd"))->modified());
    EXPECT_FALSE(childWithCode(form, ChunkCodes::fmt)->modified());
    EXPECT_TRUE(form.modified());
    EXPECT_TRUE(outcome.root->modified());
}

TEST_F(ChunkTreeTest, ItemIdsAreLookedUpInUpperCase)
{
    ParseOutcome outcome = parseValid(WavFixtureBuilder().fmt().info({{"INAM", "Title"}}).data(Bytes(8)));
    Chunk_Fields& info = *outcome.global().infoFields;
    info["IKEY"] = u"drums";

    // The field is found under IKEY although the code passed is lowercase. The new item keeps the
    // code as passed and is appended after INAM.
    outcome.root->modifyPath(ChunkCodes::wave, ChunkCodes::info, fourCharacterCode("ikey"));

    const Riff_Base& list = *childWithCode(*waveForm(*outcome.root), ChunkCodes::info);
    EXPECT_EQ(childCodes(list), "INAM,ikey");
    EXPECT_EQ(list.children()[1]->payload(), bytesOf("drums"));
}

// --- Carrying chunks into another tree ---------------------------------------------

TEST_F(ChunkTreeTest, CopyIntoAnotherTreeIsDeepAndOutlivesTheSource)
{
    ParseOutcome target = parseValid(pcmFileWith({}));
    std::unique_ptr<Riff_Base> listCopy;
    std::unique_ptr<Riff_Base> verbatimCopy;
    {
        // source lives in this inner scope and is destroyed before the checks, so the copies must
        // own their payloads and children.
        ParseOutcome source = parseValid(WavFixtureBuilder()
                                             .fmt()
                                             .chunk("abcd", bytesOf("payload"))
                                             .info({{"INAM", "Title"}, {"IART", "Artist"}})
                                             .data(Bytes(8)));
        const Riff_Base& form = *waveForm(*source.root);
        verbatimCopy =
            std::make_unique<Riff_WAVE_cstm>(*childWithCode(form, fourCharacterCode("abcd")), &target.global());
        listCopy = std::make_unique<Riff_Base>(*childWithCode(form, ChunkCodes::info), &target.global());
    }

    EXPECT_EQ(verbatimCopy->owner(), &target.global());
    EXPECT_EQ(verbatimCopy->code(), fourCharacterCode("abcd"));
    EXPECT_EQ(verbatimCopy->level(), 2u);
    EXPECT_EQ(verbatimCopy->headerSize(), 8u);
    EXPECT_EQ(verbatimCopy->headerOffset(), -1);
    EXPECT_EQ(verbatimCopy->payload(), bytesOf("payload"));
    EXPECT_EQ(verbatimCopy->payloadSize(), 7u);
    EXPECT_EQ(verbatimCopy->cursor(), 0u);
    // The verbatim copy comes out flagged as modified and resized, while the list copy below does
    // not.
    EXPECT_TRUE(verbatimCopy->modified() && verbatimCopy->resized());

    EXPECT_EQ(listCopy->containerId(), ChunkCodes::list);
    EXPECT_EQ(listCopy->code(), ChunkCodes::info);
    EXPECT_EQ(listCopy->headerSize(), 12u);
    // Each item is an 8-byte header plus its payload. "Title" is 5 bytes, padded to 6, and
    // "Artist" is 6, giving 28.
    EXPECT_EQ(listCopy->payloadSize(), 8u + 6 + 8 + 6); // two items, the first with its pad byte
    EXPECT_FALSE(listCopy->modified());
    EXPECT_EQ(childCodes(*listCopy), "INAM,IART");
    EXPECT_EQ(listCopy->children()[1]->payload(), bytesOf("Artist"));
    EXPECT_EQ(listCopy->children()[1]->owner(), &target.global());
    EXPECT_EQ(listCopy->children()[1]->headerOffset(), -1);

    // The copies are plain nodes: they do not touch the target's fields.
    listCopy->Modify();
    EXPECT_FALSE(target.global().infoFields);
}
} // namespace
