// The file handler: opening, its reports, the MD5 report and embedding, and
// saving with the checks around the writer.

#include "AllocationLimit.h"
#include "BwfFileFixture.h"
#include "FaultyFileSystemCalls.h"
#include "SndfileProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sndfile.h>

namespace
{
// --- Opening ---------------------------------------------------------------------------

TEST_F(BwfFileTest, MissingFileIsReportedAndLeavesNothingToSave)
{
    Bwf_File file;
    EXPECT_FALSE(file.open(path()));
    // The error log's line carries the file-name prefix added by line(), while fileErrors holds
    // the bare text.
    EXPECT_EQ(file.errorLog.text(), line("File does not exist") + "\n");
    EXPECT_EQ(file.fileErrors.text(), "File does not exist\n");
    // The "errors" field reads back the same text as fileErrors.
    EXPECT_EQ(file.get("errors"), "File does not exist\n");
    EXPECT_FALSE(file.save());
    // A handler whose open failed has nothing to save, and save must not create the file.
    EXPECT_EQ(linesOf(file.informationLog), std::vector<std::string>{line("Nothing to do")});
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(BwfFileTest, FolderIsNoFile)
{
    // A folder at the path is reported with the same text as a missing file.
    std::filesystem::create_directory(path());
    Bwf_File file;
    EXPECT_FALSE(file.open(path()));
    EXPECT_EQ(file.fileErrors.text(), "File does not exist\n");
}

TEST_F(BwfFileTest, HandlerWithoutFileRefusesEveryChange)
{
    Bwf_File file;
    EXPECT_EQ(file.get("Description"), "");
    EXPECT_TRUE(file.validate("Description", "x", {})); // rules need no file
    EXPECT_FALSE(file.set("Description", "x", {}));
    EXPECT_FALSE(file.remove("description"));
    EXPECT_FALSE(file.save());
    // get and validate log nothing, so the three "Internal error" lines come from set, remove and
    // save, one each.
    EXPECT_EQ(linesOf(file.errorLog), std::vector<std::string>(3, "(No file name): Internal error"));
}

// The fault injected while open runs, so that each failure path of the parse can be reached.
enum class OpenFault
{
    none,
    readError,         // every read of the file fails
    smallAllocations,  // no allocation above 100000 bytes succeeds
    noDigestBuffer,    // no allocation above 60000 bytes succeeds (the digest reads 64 KiB blocks)
};

struct OpenFailureCase
{
    const char* name;
    std::function<WavFixtureBuilder()> fixture;
    OpenFault fault;
    // Applied to the handler before open, so options that change what open computes take effect
    // there.
    BwfOptions options;
    std::string expectedError; // the line without the file name
};

class OpenFailure : public BwfFileTest, public testing::WithParamInterface<OpenFailureCase>
{
};

// A file whose bext chunk is read before the failure: none of its fields may
// be offered as the file's.
WavFixtureBuilder describedFileWith(const char* id, Bytes payload, Pad pad = Pad::add)
{
    WavFixtureBuilder fixture;
    fixture.fmt(FmtFields::pcm(2, 48000, 16)).bext(bextWithDescription("Read before the failure"));
    // The chunk named id lies between the bext chunk and 70000 bytes of audio, which is more than
    // one 64 KiB digest block. With Pad::omit an odd payload ends without its pad byte.
    fixture.chunk(id, std::move(payload), pad).data(patternBytes(70000));
    return fixture;
}

// Every case fails after the bext chunk has already been read. The test checks that no partly read
// field survives, that nothing can be changed or saved, and that the file's bytes stay the same.
TEST_P(OpenFailure, FailsWithTheReasonAndNeitherShowsNorWritesFields)
{
    const OpenFailureCase& testCase = GetParam();
    testCase.fixture().write(path());
    const Bytes before = fileBytes(path());
    Bwf_File file;
    testCase.options.applyTo(file);
    bool opened = true;
    {
        // The faulty calls and the allocation limit last only for this block, so the get, set and
        // save checks below run under normal calls.
        FaultyFileSystemCalls calls;
        if (testCase.fault == OpenFault::readError)
        {
            calls.fail(FaultyFileSystemCalls::Call::read, 0, EIO);
        }
        const ScopedFileSystemCalls scope(calls);
        // An optional, so that at most one limit is active and it is lifted when the block ends.
        std::optional<ScopedAllocationLimit> limit;
        if (testCase.fault == OpenFault::smallAllocations)
        {
            limit.emplace(100000);
        }
        if (testCase.fault == OpenFault::noDigestBuffer)
        {
            limit.emplace(60000);
        }
        opened = file.open(path());
    }
    EXPECT_FALSE(opened);
    // Even the bext description, read before the failure, must not be offered (it is checked just
    // below).
    EXPECT_FALSE(file.parsed());
    EXPECT_EQ(file.errorLog.text(), line(testCase.expectedError) + "\n");
    EXPECT_EQ(file.fileErrors.text(), testCase.expectedError + "\n");

    EXPECT_EQ(file.get("Description"), "");
    EXPECT_FALSE(file.isModified());
    EXPECT_FALSE(file.set("Description", "Changed", {}));
    EXPECT_FALSE(file.save());
    EXPECT_EQ(lastLineOf(file.informationLog), line("Nothing to do"));
    EXPECT_EQ(fileBytes(path()), before);
}

// RIFX is not a RIFF or RF64 form id. "odd" is 3 bytes and needs a pad byte that Pad::omit leaves
// out. The 200000-byte payload is above the 100000-byte limit. The digest case needs
// generateDataMd5 so that open reads the audio through its 64 KiB buffer.
INSTANTIATE_TEST_SUITE_P(
    BwfFile, OpenFailure,
    testing::Values(
        OpenFailureCase{"NotAWaveFile", [] { return bwfFixture(std::nullopt).formId("RIFX"); }, OpenFault::none, {},
                        "invalid Wave: no RIFF/RF64 header"},
        OpenFailureCase{"MissingPadByte", [] { return describedFileWith("abcd", bytesOf("odd"), Pad::omit); },
                        OpenFault::none, {}, "invalid Wave: padding"},
        OpenFailureCase{"ReadError", [] { return describedFileWith("abcd", bytesOf("even")); }, OpenFault::readError,
                        {}, "error during reading"},
        OpenFailureCase{"ChunkTooBigForMemory", [] { return describedFileWith("abcd", patternBytes(200000)); },
                        OpenFault::smallAllocations, {}, "abcd non-audio data exceeds available memory"},
        OpenFailureCase{"NoBufferForTheAudioDigest", [] { return describedFileWith("abcd", bytesOf("even")); },
                        OpenFault::noDigestBuffer, BwfOptions().with(&Bwf_File::generateDataMd5),
                        "data Problem during memory allocation"}),
    testing::PrintToStringParamName());

// With allowPaddingCorrection the same padless file opens. The correction is reported as
// information and no single field counts as modified, yet the file as a whole is, so the save
// writes the pad byte.
TEST_F(BwfFileTest, AcceptedMissingPadByteIsRewrittenWithoutAnyFieldChange)
{
    WavFixtureBuilder fixture = describedFileWith("abcd", bytesOf("odd"), Pad::omit);
    Bwf_File file;
    openFixture(file, fixture, BwfOptions().with(&Bwf_File::allowPaddingCorrection));
    EXPECT_EQ(file.fileInformation.text(), "no-padding correction\n");
    EXPECT_EQ(linesOf(file.informationLog), std::vector<std::string>{line("no-padding correction")});
    for (const auto& [name, value] : file.listFields())
    {
        EXPECT_FALSE(file.fieldModified(name)) << name;
    }
    EXPECT_TRUE(file.isModified());

    ASSERT_TRUE(file.save()) << file.errorLog.text();
    EXPECT_FALSE(file.isModified());
    const WrittenForm form = readWrittenForm(path());
    // The abcd chunk keeps its size of 3; the pad byte is added after the payload and not counted
    // in it.
    EXPECT_EQ(form.layout(), "fmt :16,bext:602,abcd:3,data:70000");
    // The 8 skips the chunk's id and size fields and the 3 skips the payload, which lands on the
    // added pad byte.
    EXPECT_EQ(fileBytes(path())[form.find("abcd")->headerOffset + 8 + 3], 0); // the pad byte
    // A handler without the correction option now opens the file, which shows that the pad byte is
    // in place and the bext text was kept.
    Bwf_File strict;
    EXPECT_TRUE(strict.open(path())) << strict.errorLog.text();
    EXPECT_EQ(strict.get("Description"), "Read before the failure");
}

// --- MD5 --------------------------------------------------------------------------------

// RFC 1321's test message and its digest.
const Bytes md5TestAudio = bytesOf("message digest");
constexpr char md5TestDigest[] = "F96B697D7CB7938D525A2F31AAF161D0";
// A digest that differs from md5TestDigest, used where a stored digest must not match the audio.
constexpr char wrongDigest[] = "00112233445566778899AABBCCDDEEFF";

// A mono file of md5TestAudio, with an MD5 chunk when a digest is given.
WavFixtureBuilder md5Fixture(const char* storedDigest)
{
    WavFixtureBuilder fixture;
    // The data payload is exactly the 14 test bytes (7 mono 16-bit samples), so the digest of the
    // audio equals the RFC's digest.
    fixture.fmt(FmtFields::pcm(1, 48000, 16)).data(md5TestAudio);
    if (storedDigest != nullptr)
    {
        fixture.chunk("MD5 ", md5ChunkPayload(storedDigest));
    }
    return fixture;
}

struct Md5ReportCase
{
    const char* name;
    const char* storedDigest; // null: no MD5 chunk
    bool generateDataMd5;
    std::vector<std::string> informationLines; // without the file name
    std::vector<std::string> errorLines;
    // Both texts end each line with '\n' and carry no file-name prefix.
    std::string fileInformation;
    std::string fileErrors;
};

class Md5Report : public BwfFileTest, public testing::WithParamInterface<Md5ReportCase>
{
};

// The report runs before the parse (nothing is known yet) and after it; the
// second run takes the first one's line out of fileInformation only.
TEST_P(Md5Report, ComparesTheStoredDigestWithTheAudio)
{
    const Md5ReportCase& testCase = GetParam();
    Bwf_File file;
    BwfOptions options = BwfOptions().with(&Bwf_File::verifyMd5);
    if (testCase.generateDataMd5)
    {
        options = options.with(&Bwf_File::generateDataMd5);
    }
    openFixture(file, md5Fixture(testCase.storedDigest), options);
    // line() adds the file-name prefix that the logs put in front of each entry.
    std::vector<std::string> informationLines;
    for (const std::string& text : testCase.informationLines)
    {
        informationLines.push_back(line(text));
    }
    std::vector<std::string> errorLines;
    for (const std::string& text : testCase.errorLines)
    {
        errorLines.push_back(line(text));
    }
    EXPECT_EQ(linesOf(file.informationLog), informationLines);
    EXPECT_EQ(linesOf(file.errorLog), errorLines);
    EXPECT_EQ(file.fileInformation.text(), testCase.fileInformation);
    EXPECT_EQ(file.fileErrors.text(), testCase.fileErrors);
    // The computed digest is expected even in the cases where only verifyMd5 is set.
    EXPECT_EQ(file.get("md5generated"), md5TestDigest);
}

// The information log keeps the lines of both runs, and the first run always says there is no
// chunk yet. In NoMd5Chunk fileInformation keeps a single copy. In WrongDigest the failure goes to
// the error log and fileErrors, and fileInformation ends up empty.
INSTANTIATE_TEST_SUITE_P(
    BwfFile, Md5Report,
    testing::Values(
        Md5ReportCase{"NoMd5Chunk",
                      nullptr,
                      true,
                      {"MD5, no existing MD5 chunk", "MD5, no existing MD5 chunk"},
                      {},
                      "MD5, no existing MD5 chunk\n",
                      ""},
        Md5ReportCase{"MatchingDigest",
                      md5TestDigest,
                      true,
                      {"MD5, no existing MD5 chunk", "MD5, verified"},
                      {},
                      "MD5, verified\n",
                      ""},
        Md5ReportCase{"MatchingDigestWithoutGenerateOption",
                      md5TestDigest,
                      false,
                      {"MD5, no existing MD5 chunk", "MD5, verified"},
                      {},
                      "MD5, verified\n",
                      ""},
        Md5ReportCase{"WrongDigestWithoutGenerateOption",
                      wrongDigest,
                      false,
                      {"MD5, no existing MD5 chunk"},
                      {"MD5, failed verification"},
                      "",
                      "MD5, failed verification\n"}),
    testing::PrintToStringParamName());

TEST_F(BwfFileTest, DigestThatNothingWasComparedWithIsNotVerified)
{
    // Verification switched on only after the audio was read without a digest.
    Bwf_File file;
    // Opened without verifyMd5 or generateDataMd5, so no digest is computed while the audio is
    // read.
    openFixture(file, md5Fixture(md5TestDigest));
    file.verifyMd5 = true;
    // The report is made again with verification on; with no computed digest to compare, even this
    // correct stored digest counts as failed and nothing counts as verified.
    file.applyOptions();
    EXPECT_EQ(file.fileErrors.text(), "MD5, failed verification\n");
    EXPECT_EQ(file.fileInformation.text(), "");
}

struct Md5EmbeddingCase
{
    const char* name;
    const char* storedDigest; // null: no MD5 chunk
    // Lets the computed digest overwrite a stored one. Without it, only a file lacking the chunk
    // gets the computed digest.
    bool replaceStoredMd5;
    const char* expectedStored; // after opening and after saving
};

class Md5Embedding : public BwfFileTest, public testing::WithParamInterface<Md5EmbeddingCase>
{
};

TEST_P(Md5Embedding, StoresTheComputedDigestWhereAsked)
{
    const Md5EmbeddingCase& testCase = GetParam();
    BwfOptions options = BwfOptions().with(&Bwf_File::embedMd5).with(&Bwf_File::generateDataMd5);
    if (testCase.replaceStoredMd5)
    {
        options = options.with(&Bwf_File::replaceStoredMd5);
    }
    Bwf_File file;
    openFixture(file, md5Fixture(testCase.storedDigest), options);
    EXPECT_EQ(file.get("MD5Stored"), testCase.expectedStored);
    // A change is pending when the chunk was missing or when its stored digest gets replaced. In
    // StoredDigestKept nothing is pending, so save returns false.
    const bool changed = testCase.storedDigest == nullptr || testCase.storedDigest != std::string(testCase.expectedStored);
    EXPECT_EQ(file.isModified(), changed);
    EXPECT_EQ(file.save(), changed) << file.errorLog.text();

    // The file on disk is read even when save wrote nothing; for StoredDigestKept this is the
    // fixture's own chunk.
    const WrittenForm form = readWrittenForm(path());
    ASSERT_NE(form.find("MD5 "), nullptr) << form.layout();
    const Bytes bytes = fileBytes(path());
    // The 8 skips the chunk's id and size fields; the payload's first 16 bytes are the digest in
    // binary.
    const std::size_t payload = form.find("MD5 ")->headerOffset + 8;
    EXPECT_EQ(Bytes(bytes.begin() + payload, bytes.begin() + payload + 16), md5ChunkPayload(testCase.expectedStored));
    Bwf_File check;
    check.verifyMd5 = true;
    ASSERT_TRUE(check.open(path()));
    // A new handler reports "verified" only where the stored digest matches the audio; a kept
    // wrong digest gives no information line.
    EXPECT_EQ(check.fileInformation.text(),
              testCase.expectedStored == std::string(md5TestDigest) ? "MD5, verified\n" : "");
}

INSTANTIATE_TEST_SUITE_P(BwfFile, Md5Embedding,
                         testing::Values(Md5EmbeddingCase{"NoStoredDigest", nullptr, false, md5TestDigest},
                                         Md5EmbeddingCase{"StoredDigestKept", wrongDigest, false, wrongDigest},
                                         Md5EmbeddingCase{"StoredDigestReplaced", wrongDigest, true, md5TestDigest}),
                         testing::PrintToStringParamName());

// --- Saving -----------------------------------------------------------------------------

TEST_F(BwfFileTest, UnchangedFieldsLeaveTheFileAlone)
{
    Bwf_File file;
    openFixture(file, bwfFixture(bextWithDescription("Take 1"), {{"INAM", "Title"}}));
    const Bytes before = fileBytes(path());
    const struct stat statusBefore = statusOf(path());

    // Setting a field to its current value, or changing it and setting it back, leaves nothing
    // pending.
    EXPECT_TRUE(file.set("Description", "Take 1", {})); // its own value
    EXPECT_TRUE(file.set("INAM", "Changed", {}));
    EXPECT_TRUE(file.set("INAM", "Title", {})); // and back
    EXPECT_FALSE(file.isModified());
    EXPECT_FALSE(file.save());
    EXPECT_EQ(lastLineOf(file.informationLog), line("Nothing to do"));
    EXPECT_EQ(file.errorLog.text(), "");
    EXPECT_EQ(fileBytes(path()), before);
    const struct stat statusAfter = statusOf(path());
    // The modification time must match to the nanosecond, which shows that the file was not even
    // rewritten with the same bytes.
    EXPECT_EQ(statusAfter.st_mtim.tv_sec, statusBefore.st_mtim.tv_sec);
    EXPECT_EQ(statusAfter.st_mtim.tv_nsec, statusBefore.st_mtim.tv_nsec);
}

TEST_F(BwfFileTest, SavedFileHoldsTheValuesAndNothingIsPending)
{
    Bwf_File file;
    openFixture(file, bwfFixture(bextWithDescription("Take 1"), {{"INAM", "Title"}}));
    ASSERT_TRUE(file.set("Description", "Take 2", {}));
    ASSERT_TRUE(file.set("IART", "Artist", {}));
    ASSERT_TRUE(file.remove("INAM"));
    EXPECT_TRUE(file.isModified());
    ASSERT_TRUE(file.save()) << file.errorLog.text();

    // A save that wrote reports "Is modified". The handler stays parsed and shows the saved
    // values, with the removed INAM now empty.
    EXPECT_EQ(lastLineOf(file.informationLog), line("Is modified"));
    EXPECT_TRUE(file.parsed());
    EXPECT_FALSE(file.isModified());
    EXPECT_EQ(file.get("Description"), "Take 2");
    EXPECT_EQ(file.get("IART"), "Artist");
    EXPECT_EQ(file.get("INAM"), "");
    EXPECT_FALSE(file.save()); // nothing pending

    Bwf_File again;
    ASSERT_TRUE(again.open(path()));
    // A fresh handler lists the same fields and values as the one that saved.
    EXPECT_EQ(again.listFields(), file.listFields());
}

// libsndfile reads the saved bext chunk and the audio on its own, as a check against the handler's
// own reading.
TEST_F(BwfFileTest, SavedBroadcastInfoReadsBackWithLibsndfile)
{
    Bwf_File file;
    openFixture(file, bwfFixture(std::nullopt));
    ASSERT_TRUE(file.set("Description", "Corrected programme", {}));
    ASSERT_TRUE(file.set("Originator", "Mivo", {}));
    ASSERT_TRUE(file.set("OriginationDate", "2024-03-01", {}));
    // One hour at 48000 Hz is 3600 × 48000 = 172800000 samples. That fits the low 32 bits, so the
    // high half is 0.
    ASSERT_TRUE(file.set("TimeReference", "01:00:00.000", {}));
    // Loudness values are stored as hundredths: -23.00 becomes -2300 and -1.02 becomes -102.
    ASSERT_TRUE(file.set("LoudnessValue", "-23.00", {}));
    ASSERT_TRUE(file.set("MaxTruePeakLevel", "-1.02", {}));
    ASSERT_TRUE(file.set("CodingHistory", "A=PCM,F=48000,W=16,M=stereo\n", {}));
    ASSERT_TRUE(file.save()) << file.errorLog.text();

    SF_INFO info = {};
    SNDFILE* sndfile = sf_open(path().c_str(), SFM_READ, &info);
    ASSERT_NE(sndfile, nullptr) << sf_strerror(nullptr);
    SF_BROADCAST_INFO broadcast = {};
    EXPECT_EQ(sf_command(sndfile, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast), SF_TRUE);
    sf_close(sndfile);
    EXPECT_STREQ(broadcast.description, "Corrected programme");
    EXPECT_STREQ(broadcast.originator, "Mivo");
    EXPECT_EQ(std::string(broadcast.origination_date, sizeof broadcast.origination_date), "2024-03-01");
    EXPECT_EQ(broadcast.time_reference_low, 172800000u); // one hour at 48 kHz
    EXPECT_EQ(broadcast.time_reference_high, 0u);
    // Version 2 is the bext version that has the loudness fields.
    EXPECT_EQ(broadcast.version, 2);
    EXPECT_EQ(broadcast.loudness_value, -2300);
    EXPECT_EQ(broadcast.max_true_peak_level, -102);
    EXPECT_EQ(broadcast.loudness_range, 0x7FFF); // not set: "not measured", not 0 LU
    // The history's LF is stored as CR LF. The 29 characters are the 27 of the text plus CR LF;
    // anything after them is not compared.
    EXPECT_EQ(std::string(broadcast.coding_history, broadcast.coding_history_size).substr(0, 29),
              "A=PCM,F=48000,W=16,M=stereo\r\n");

    const SndfileProbe probe = probeWithSndfile(path());
    ASSERT_TRUE(probe.opened) << probe.error;
    // The check expects the fixture's audio to be these 400 bytes, which give 200 16-bit samples.
    const Bytes audio = patternBytes(400);
    ASSERT_EQ(probe.samples.size(), 200u);
    for (std::size_t index = 0; index < probe.samples.size(); ++index)
    {
        // Each sample is a little-endian pair of bytes, read back as an unsigned bit pattern; for
        // example, bytes 0x34 and 0x12 give 0x1234.
        EXPECT_EQ(static_cast<std::uint16_t>(probe.samples[index]), audio[2 * index] | audio[2 * index + 1] << 8);
    }
}

struct ChangedFileCase
{
    const char* name;
    // What another program does to the file between the open and the save.
    std::function<void(const std::string& path, const std::string& folder)> change;
};

class FileChangedBeforeSave : public BwfFileTest, public testing::WithParamInterface<ChangedFileCase>
{
};

// The save must notice the change made by another program, refuse, and leave the file as that
// program left it, with no other file left behind in the folder.
TEST_P(FileChangedBeforeSave, NothingIsWritten)
{
    Bwf_File file;
    openWithPendingChange(file);
    GetParam().change(path(), directory.path().string());
    const Bytes left = fileBytes(path());

    EXPECT_FALSE(file.save());
    EXPECT_EQ(linesOf(file.errorLog), std::vector<std::string>{line("File changed since it was read")});
    EXPECT_EQ(file.fileErrors.text(), "File changed since it was read\n");
    EXPECT_EQ(fileBytes(path()), left);
    // Only the fixture's file remains; a refused save leaves no temporary or backup file.
    EXPECT_EQ(namesIn(directory.path()), std::set<std::string>{"take.wav"});
}

INSTANTIATE_TEST_SUITE_P(
    BwfFile, FileChangedBeforeSave,
    testing::Values(ChangedFileCase{"Appended",
                                    [](const std::string& path, const std::string&)
                                    {
                                        Bytes bytes = fileBytes(path);
                                        bytes.push_back(0);
                                        writeBytesTo(path, bytes);
                                    }},
                    ChangedFileCase{"ReplacedBySameBytes",
                                    [](const std::string& path, const std::string& folder)
                                    {
                                        const std::string other = folder + "/other.wav";
                                        writeBytesTo(other, fileBytes(path));
                                        std::filesystem::rename(other, path);
                                    }}),
    testing::PrintToStringParamName());

TEST_F(BwfFileTest, VanishedFileIsNotCreatedAgain)
{
    Bwf_File file;
    openWithPendingChange(file);
    // The file is removed after the open; the save must report this and not write a new file at
    // the path.
    std::filesystem::remove(path());
    EXPECT_FALSE(file.save());
    EXPECT_EQ(file.fileErrors.text(), "File does not exist anymore\n");
    EXPECT_EQ(linesOf(file.errorLog), std::vector<std::string>{line("File does not exist anymore")});
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(BwfFileTest, RefusedRf64PromotionWritesNothing)
{
    // Audio just short of 4 GiB, left as a hole; the grown bext no longer
    // fits in front of it, so the file would pass the RIFF form's limit.
    WavFixtureBuilder fixture;
    // The data chunk is 0xFFFFFFFF - 2000 bytes, so a head that grows by more than 2000 bytes
    // would push the form's size past the 32-bit limit.
    fixture.fmt(FmtFields::pcm(2, 48000, 16)).sparseData(0xFFFFFFFFull - 2000);
    Bwf_File file;
    // The option makes the handler refuse the change to RF64 that such a size would need.
    openFixture(file, fixture, BwfOptions().with(&Bwf_File::rejectRiff2Rf64));
    const std::uintmax_t sizeBefore = std::filesystem::file_size(path());
    // The 4000-byte history grows the head by more than the 2000 bytes of room left.
    ASSERT_TRUE(file.set("CodingHistory", std::string(4000, 'h'), {}));

    EXPECT_FALSE(file.save());
    const std::string refusal = "File size would be too big (and --reject-riff2rf64 option)";
    EXPECT_EQ(linesOf(file.errorLog), std::vector<std::string>{line(refusal)});
    EXPECT_EQ(file.fileErrors.text(), refusal + "\n");
    EXPECT_EQ(std::filesystem::file_size(path()), sizeBefore);
    // The file keeps its size and its original layout of chunks.
    EXPECT_EQ(readWrittenForm(path()).layout(), "fmt :16,data:" + std::to_string(0xFFFFFFFFull - 2000));
}

TEST_F(BwfFileTest, WriterFailureIsReportedAndTheFileKept)
{
    // The tree's files take the calls in force when it is made, at the open.
    FaultyFileSystemCalls calls;
    const ScopedFileSystemCalls scope(calls);
    Bwf_File file;
    openWithPendingChange(file);
    const Bytes before = fileBytes(path());
    // Counts are reset after the open, so the injected write failure falls within the save.
    calls.resetCounts();
    calls.fail(FaultyFileSystemCalls::Call::write, 1, ENOSPC);

    // The failure goes only to the error log: fileErrors stays empty, the file keeps its bytes,
    // and the change remains pending.
    EXPECT_FALSE(file.save());
    const std::vector<std::string> errors = linesOf(file.errorLog);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(line("Can not write"), 0), 0u) << errors[0];
    EXPECT_TRUE(errors[0].ends_with(", the original content was restored")) << errors[0];
    EXPECT_EQ(file.fileErrors.text(), "");
    EXPECT_NE(lastLineOf(file.informationLog), line("Is modified"));
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_EQ(file.get("Description"), "Take 2"); // still pending
}

TEST_F(BwfFileTest, WrittenFileThatDoesNotParseIsNoSuccess)
{
    // The checking parse is the last open of a save; count them on a first run.
    int opensOfASave = 0;
    {
        // The first run saves with no fault only to learn how many opens a save makes.
        FaultyFileSystemCalls counting;
        const ScopedFileSystemCalls scope(counting);
        Bwf_File file;
        openWithPendingChange(file);
        counting.resetCounts();
        ASSERT_TRUE(file.save());
        opensOfASave = counting.count(FaultyFileSystemCalls::Call::open);
    }
    FaultyFileSystemCalls calls;
    const ScopedFileSystemCalls scope(calls);
    Bwf_File file;
    openWithPendingChange(file);
    calls.resetCounts();
    // At the save's last open, the checking parse, every read starts to fail, so the file just
    // written cannot be checked.
    calls.before(FaultyFileSystemCalls::Call::open, opensOfASave,
                 [&calls] { calls.fail(FaultyFileSystemCalls::Call::read, 0, EIO); });

    EXPECT_FALSE(file.save());
    const std::string warning = "WARNING, the resulting file can not be validated, file may be CORRUPTED";
    EXPECT_EQ(lastLineOf(file.errorLog), line(warning));
    // fileErrors holds the parse's read error followed by the warning, and the handler ends up
    // unparsed.
    EXPECT_EQ(file.fileErrors.text(), "error during reading\n" + warning + "\n");
    EXPECT_FALSE(file.parsed());
}

TEST_F(BwfFileTest, SaveThroughANewFileLeavesAUsersTmpFileAlone)
{
    Bwf_File file;
    openFixture(file, bwfFixture(bextWithDescription("Take 1")));
    // A file with the name a temporary copy could take, holding another program's content.
    writeBytesTo(path() + ".tmp", bytesOf("someone's notes"));
    // A coding history this long moves the audio: the file is written anew.
    ASSERT_TRUE(file.set("CodingHistory", std::string(3000, 'h'), {}));
    ASSERT_TRUE(file.save()) << file.errorLog.text();

    EXPECT_EQ(fileBytes(path() + ".tmp"), bytesOf("someone's notes"));
    // The save used a temporary name of its own, left no file behind, and did not touch the
    // existing .tmp file.
    EXPECT_EQ(namesIn(directory.path()), (std::set<std::string>{"take.wav", "take.wav.tmp"}));
    EXPECT_EQ(file.get("CodingHistory"), std::string(3000, 'h'));
}

// A written file that does not hold the values set (here another program
// puts the old file back between the write and the check) is no success.
TEST_F(BwfFileTest, SaveWhoseValuesDoNotReadBackIsAFailure)
{
    const WavFixtureBuilder fixture = bwfFixture(bextWithDescription("Take 1"));
    // The first save is used only to count opens; the second save rewrites the original bytes
    // before its open with that number, so the check reads the old file.
    int opens = 0;
    {
        Bwf_File file;
        openFixture(file, fixture);
        ASSERT_TRUE(file.set("IART", "Artist", {}));
        FaultyFileSystemCalls calls;
        const ScopedFileSystemCalls scope(calls);
        ASSERT_TRUE(file.save()) << file.errorLog.text();
        opens = calls.count(FaultyFileSystemCalls::Call::open);
    }
    Bwf_File file;
    openFixture(file, fixture);
    ASSERT_TRUE(file.set("Description", "Take 2", {}));
    ASSERT_TRUE(file.set("IART", "Artist", {}));
    FaultyFileSystemCalls calls;
    calls.before(FaultyFileSystemCalls::Call::open, opens, [this, &fixture] { writeBytesTo(path(), fixture.bytes()); });
    const ScopedFileSystemCalls scope(calls);

    EXPECT_FALSE(file.save());

    // The message lists every field set whose value did not read back, Description and IART.
    EXPECT_EQ(file.fileErrors.text(), "The saved file does not hold the values set (Description, IART)\n");
}

// Text stored in Windows-1252 reads as such, and an edit elsewhere in its
// chunk writes it back byte for byte.
TEST_F(BwfFileTest, Windows1252TextIsKeptAsItWasWhereNothingChangedIt)
{
    BextFields bext = bextWithDescription("Caf\xE9");
    bext.codingHistory = "A=PCM,T=M\xFCller\r\n";
    Bwf_File file;
    openFixture(file, bwfFixture(bext, {{"INAM", "D\xE9j\xE0 vu"}, {"IART", "Artist"}}));
    // Windows-1252 bytes are shown as UTF-8 when read.
    EXPECT_EQ(file.get("Description"), "Caf\u00E9");
    EXPECT_EQ(file.get("CodingHistory"), "A=PCM,T=M\u00FCller\r\n");
    EXPECT_EQ(file.get("INAM"), "D\u00E9j\u00E0 vu");

    ASSERT_TRUE(file.set("Originator", "Mivo", {}));
    ASSERT_TRUE(file.set("IART", "Someone", {}));
    ASSERT_TRUE(file.save()) << file.errorLog.text();

    // The bext payload as written, found by an independent walk of the form.
    const auto writtenBext = [this]
    {
        const WrittenForm form = readWrittenForm(path());
        const WrittenChunk* bext = form.find("bext");
        const Bytes bytes = fileBytes(path());
        const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(bext != nullptr ? bext->headerOffset + 8 : 0);
        return bext != nullptr ? Bytes(start, start + static_cast<std::ptrdiff_t>(bext->payloadSize)) : Bytes{};
    };
    const Bytes payload = writtenBext();
    ASSERT_GT(payload.size(), 602u);
    // The description field starts the payload. It keeps its single byte for é followed by the
    // zero that ends the text.
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 5), bytesOf(std::string("Caf\xE9\0", 5)));
    const std::string history = "A=PCM,T=M\xFCller\r\n";
    // The coding history begins at offset 602, the end of the bext chunk's fixed-size part.
    EXPECT_EQ(Bytes(payload.begin() + 602, payload.begin() + 602 + static_cast<std::ptrdiff_t>(history.size())),
              bytesOf(history));
    const Bytes bytes = fileBytes(path());
    // The INAM chunk as written: size 7 as a little-endian 32-bit value, then its Windows-1252
    // text, kept while IART was changed.
    const Bytes inamChunk = bytesOf(std::string("INAM\x07\0\0\0D\xE9j\xE0 vu", 15));
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), inamChunk.begin(), inamChunk.end()), bytes.end());
    EXPECT_EQ(file.get("Description"), "Caf\u00E9");
    EXPECT_EQ(file.get("Originator"), "Mivo");
    EXPECT_EQ(file.get("IART"), "Someone");

    // A changed value is written as UTF-8.
    ASSERT_TRUE(file.set("Description", "Caf\u00E9 2", {}));
    ASSERT_TRUE(file.save()) << file.errorLog.text();
    const Bytes changedPayload = writtenBext();
    ASSERT_GT(changedPayload.size(), 8u);
    // The changed value is now 8 bytes: "Caf", the two UTF-8 bytes for é, " 2" and the ending
    // zero.
    EXPECT_EQ(Bytes(changedPayload.begin(), changedPayload.begin() + 8), bytesOf(std::string("Caf\xC3\xA9 2\0", 8)));
}

// A bext text with lone line ends (here a field it fills, written by a Unix
// program) reads with CR LF, which would no longer fit the field: an edit
// elsewhere in the chunk writes it back byte for byte, and the save succeeds.
TEST_F(BwfFileTest, LoneLineEndsAreKeptAsTheyWereWhereNothingChangedThem)
{
    // 250 + 1 + 4 + 1 = 256 bytes fills the description field. With CR LF it would be 258 and no
    // longer fit.
    const std::string description = std::string(250, 'd') + "\nnews\r";
    BextFields bext = bextWithDescription(description);
    // 8 bytes fill the time field. With CR LF it would be 9.
    bext.originationTime = "\n12:00:0";
    Bwf_File file;
    openFixture(file, bwfFixture(bext));
    const std::string shown = std::string(250, 'd') + "\r\nnews\r\n";
    EXPECT_EQ(file.get("Description"), shown);
    EXPECT_EQ(file.get("OriginationTime"), "\r\n12:00:0");

    ASSERT_TRUE(file.set("Originator", "Mivo", {}));
    ASSERT_TRUE(file.save()) << file.errorLog.text();

    const WrittenForm form = readWrittenForm(path());
    const WrittenChunk* written = form.find("bext");
    ASSERT_NE(written, nullptr) << form.layout();
    const Bytes bytes = fileBytes(path());
    const auto payload = bytes.begin() + static_cast<std::ptrdiff_t>(written->headerOffset + 8);
    // Offset 330 is 256 (description) + 32 (originator) + 32 (reference) + 10 (date), where the
    // 8-byte time field begins.
    EXPECT_EQ(Bytes(payload, payload + 256), bytesOf(description));
    EXPECT_EQ(Bytes(payload + 330, payload + 338), bytesOf("\n12:00:0"));
    Bwf_File reread;
    ASSERT_TRUE(reread.open(path()));
    EXPECT_EQ(reread.get("Description"), shown);
    EXPECT_EQ(reread.get("OriginationTime"), "\r\n12:00:0");
    EXPECT_EQ(reread.get("Originator"), "Mivo");
}

// An RF64 file whose audio fits 32 bits carries the audio's size in its
// data header as well as in ds64: that is consistent, not a change to save.
TEST_F(BwfFileTest, Rf64WithItsDataSizeInTheHeaderIsNotModified)
{
    const Bytes audio = patternBytes(400);
    WavFixtureBuilder fixture(WavFixtureBuilder::Form::rf64);
    fixture.ds64({}).fmt(FmtFields::pcm(2, 48000, 16)).bext(bextWithDescription("Take")).data(audio).sizeField(
        static_cast<std::uint32_t>(audio.size()));
    Bwf_File file;
    openFixture(file, fixture);
    const Bytes before = fileBytes(path());

    EXPECT_FALSE(file.isModified());
    EXPECT_FALSE(file.save());
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_EQ(file.get("Description"), "Take");
}

// Audio behind (or followed by) a huge filler left as a hole: a save holds
// no buffer anywhere near the filler's size, and the file stays sparse.
struct HugeFillerCase
{
    const char* name;
    bool fillerBeforeTheAudio; // else after it
    std::string codingHistory; // set when not empty; one that outgrows the head moves the audio into a new file
    bool inPlace;
    bool removeInfo = false; // the head shrinks: the filler grows over old bytes
};

class HugeFiller : public BwfFileTest, public testing::WithParamInterface<HugeFillerCase>
{
};

TEST_P(HugeFiller, IsStreamedAndStaysAHole)
{
    // A 64 MiB filler, eight times the 8 MiB allocation limit applied to the save.
    constexpr std::uint64_t fillerBytes = 64ull << 20;
    const Bytes audio = patternBytes(4000);
    WavFixtureBuilder fixture;
    fixture.fmt(FmtFields::pcm(2, 48000, 16)).bext(bextWithDescription("Take 1"));
    // The 3000-byte ICMT lets the head shrink by over 3000 bytes when it is removed.
    fixture.info({{"IART", "Artist"}, {"ICMT", std::string(3000, 'c')}});
    if (GetParam().fillerBeforeTheAudio)
    {
        fixture.sparseChunk("JUNK", fillerBytes).data(audio);
    }
    else
    {
        fixture.data(audio).sparseChunk("JUNK", fillerBytes);
    }
    Bwf_File file;
    openFixture(file, fixture);
    // The inode tells a save in place (same inode) from one written to a new file.
    const ino_t inodeBefore = statusOf(path()).st_ino;
    ASSERT_TRUE(file.set("Description", "Take 2", {}));
    if (!GetParam().codingHistory.empty())
    {
        ASSERT_TRUE(file.set("CodingHistory", GetParam().codingHistory, {}));
    }
    if (GetParam().removeInfo)
    {
        ASSERT_TRUE(file.remove("ICMT"));
    }

    {
        // No request of the save may come near the filler's size.
        const ScopedAllocationLimit limit(8u << 20);
        EXPECT_TRUE(file.save()) << file.errorLog.text();
    }

    EXPECT_EQ(file.get("Description"), "Take 2");
    EXPECT_EQ(file.get("CodingHistory"), GetParam().codingHistory);
    const struct stat after = statusOf(path());
    // With the filler after the audio, the same short history that fits in place ahead of the
    // audio forces a new file.
    EXPECT_EQ(after.st_ino == inodeBefore, GetParam().inPlace);
    EXPECT_GT(static_cast<std::uint64_t>(after.st_size), fillerBytes);
    // st_blocks counts 512-byte units. Under 16 MiB allocated for a file larger than 64 MiB means
    // the filler is still a hole.
    EXPECT_LT(static_cast<std::uint64_t>(after.st_blocks) * 512, 16ull << 20) << "the filler was written out";
    const SndfileProbe probe = probeWithSndfile(path());
    ASSERT_TRUE(probe.opened) << probe.error;
    const WrittenForm form = readWrittenForm(path());
    const WrittenChunk* data = form.find("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->payloadSize, audio.size());
    EXPECT_EQ(file.get("ICMT"), GetParam().removeInfo ? "" : std::string(3000, 'c'));
    // Every filler is zero, also where it now covers what the old head held.
    for (const WrittenChunk& chunk : form.chunks)
    {
        // FLLR chunks are the fillers as written. Where the head shrank, one covers bytes the old
        // head held, so those bytes must read as zero.
        if (chunk.id == "FLLR")
        {
            std::ifstream in(path(), std::ios::binary);
            in.seekg(static_cast<std::streamoff>(chunk.headerOffset + 8));
            // At most the first 64 KiB of each filler are read, which keeps the buffer small.
            Bytes start(static_cast<std::size_t>(std::min<std::uint64_t>(chunk.payloadSize, 1u << 16)));
            in.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
            EXPECT_EQ(std::count(start.begin(), start.end(), 0), static_cast<std::ptrdiff_t>(start.size()));
        }
    }
}

// In the last case nothing grows: removing the 3000-byte ICMT shrinks the head, and the freed
// bytes are taken up by the filler.
INSTANTIATE_TEST_SUITE_P(
    Sparse, HugeFiller,
    testing::Values(HugeFillerCase{"BeforeTheAudioInPlace", true, "A=PCM\r\n", true},
                    HugeFillerCase{"AfterTheAudioInPlace", false, "", true},
                    HugeFillerCase{"AfterTheAudioInANewFile", false, "A=PCM\r\n", false},
                    HugeFillerCase{"BeforeTheAudioShrinkingHeadInPlace", true, "", true, true}),
    testing::PrintToStringParamName());
} // namespace
