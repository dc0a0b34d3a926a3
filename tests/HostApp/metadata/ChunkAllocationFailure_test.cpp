// Allocation failures while parsing (AllocationLimit.h).

#include "AllocationLimit.h"
#include "ChunkTreeFixture.h"

#include <gtest/gtest.h>

namespace
{
// The 200000-byte payload of the unknown chunk is read into memory, and a cap of 100000 bytes
// makes that allocation fail. parseWavFile turns the engine's exception into its class name and
// its text.
TEST_F(ChunkTreeTest, ChunkTooBigForMemoryIsAChunkReadError)
{
    const std::string path = directory.file("big-chunk.wav");
    pcmFileWith({{"abcd", patternBytes(200000)}}).write(path);
    const ScopedAllocationLimit limit(100000);
    const ParseOutcome outcome = parseWavFile(path);
    EXPECT_EQ(outcome.errorKind, "exception_read_chunk");
    EXPECT_EQ(outcome.errorText, "non-audio data exceeds available memory");
}

// Calls readChunk itself instead of going through parseWavFile, so the caught exception object is
// at hand and the code of the failing chunk can be checked.
TEST_F(ChunkTreeTest, ChunkReadErrorNamesTheChunk)
{
    const std::string path = directory.file("big-chunk.wav");
    pcmFileWith({{"abcd", patternBytes(200000)}}).write(path);
    Riff root;
    ASSERT_TRUE(root.global().inputFile.open(path, Plain_File::readMode));
    ChunkHeader header = ChunkHeader::forRoot(root.global().inputFile.size());
    // The cap starts after the file is opened and the root header is built, so only the readChunk
    // call runs under it.
    const ScopedAllocationLimit limit(100000);
    try
    {
        root.readChunk(header);
        ADD_FAILURE() << "parsed";
    }
    catch (const exception_read_chunk& failure)
    {
        EXPECT_EQ(failure.chunkCode(), fourCharacterCode("abcd"));
    }
}

TEST_F(ChunkTreeTest, NoBufferForTheAudioDigestIsAChunkReadError)
{
    const std::string path = directory.file("digest.wav");
    WavFixtureBuilder().fmt(FmtFields::pcm(2, 48000, 16)).data(patternBytes(70000)).write(path);
    // The digest reads 64 KiB blocks; nothing else of this parse needs as much.
    const ScopedAllocationLimit limit(60000);
    EXPECT_TRUE(parseWavFile(path).ok()); // without the digest the audio is skipped unread
    // Same file and same cap as the call above; only generateDataMd5 differs, so this failure
    // comes from the digest's block buffer.
    const ParseOutcome outcome = parseWavFile(path, ParseOptions().with(&ParseOptions::generateDataMd5));
    EXPECT_EQ(outcome.errorKind, "exception_read_chunk");
    EXPECT_EQ(outcome.errorText, "Problem during memory allocation");
}
} // namespace
