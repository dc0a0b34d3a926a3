/*
 * Checks an MD5 implementation driven through md5_init, md5_update and md5_final on one context.
 * It compares results against the RFC 1321 test suite, a million-byte message and the external
 * md5sum tool. It also checks that the digest is the same however the input is split, that padding
 * boundaries are handled, and that finalising resets the context. The helpers turn a digest into
 * upper-case hex text, hash a buffer in one pass, and make repeatable pseudo-random input.
 */
#include "Md5.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Writes each byte as two digits, high nibble first, so byte 0x3A becomes "3A"; the digits are
// upper case to match the expected strings.
std::string upperHex(const Md5Digest& digest)
{
    std::string text;
    for (const std::uint8_t byte : digest)
    {
        text.push_back("0123456789ABCDEF"[byte >> 4]);
        text.push_back("0123456789ABCDEF"[byte & 0xF]);
    }
    return text;
}

// Hashes the whole buffer in a single update, giving the one-pass reference that the split-feeding
// tests compare against.
Md5Digest digestOf(const void* bytes, std::size_t countBytes)
{
    Md5Context context;
    md5_init(context);
    md5_update(context, bytes, countBytes);
    return md5_final(context);
}

// Deterministic bytes standing in for audio.
std::vector<std::uint8_t> payload(std::size_t countBytes)
{
    std::vector<std::uint8_t> bytes(countBytes);
    // The fixed seed makes every call with the same count return the same bytes, so digests stay
    // reproducible.
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        // Keeps the top eight bits of each step, because the low bits of a modulo 2^32 linear
        // congruential generator repeat with short periods.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

struct Rfc1321Case
{
    const char* name;
    std::string message;
    const char* digest;
};

// PrintToStringParamName prints each case through this operator, so every instance is named after
// its name field, such as Abc.
std::ostream& operator<<(std::ostream& out, const Rfc1321Case& testCase)
{
    return out << testCase.name;
}

class Md5TestSuite : public testing::TestWithParam<Rfc1321Case>
{
};

TEST_P(Md5TestSuite, GivesTheDigestOfRfc1321)
{
    const Rfc1321Case& c = GetParam();
    EXPECT_EQ(upperHex(digestOf(c.message.data(), c.message.size())), c.digest);
}

// The test suite of RFC 1321, appendix A.5.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5TestSuite,
    testing::Values(
        Rfc1321Case{"Empty", "", "D41D8CD98F00B204E9800998ECF8427E"},
        Rfc1321Case{"A", "a", "0CC175B9C0F1B6A831C399E269772661"},
        Rfc1321Case{"Abc", "abc", "900150983CD24FB0D6963F7D28E17F72"},
        Rfc1321Case{"MessageDigest", "message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        Rfc1321Case{"Alphabet", "abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        Rfc1321Case{"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                    "D174AB98D277D9F5A5611C2C9F419D9F"},
        Rfc1321Case{"Digits80",
                    "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                    "57EDF4A22BE3C955AC49DA2E2107B67A"}),
    testing::PrintToStringParamName());

TEST(Md5, MillionLettersA)
{
    const std::string message(1'000'000, 'a');
    EXPECT_EQ(upperHex(digestOf(message.data(), message.size())), "7707D6AE4E027C70EEA2A935C2296F21");
}

// 65537 bytes as read from a data chunk in 64 KiB blocks: 65536, then 1.
TEST(Md5, BlockwiseFeedingEqualsOnePassAndMd5sum)
{
    const std::vector<std::uint8_t> bytes = payload(65537);
    Md5Context context;
    md5_init(context);
    md5_update(context, bytes.data(), 65536);
    md5_update(context, bytes.data() + 65536, 1);
    const Md5Digest blockwise = md5_final(context);
    EXPECT_EQ(blockwise, digestOf(bytes.data(), bytes.size()));

    const TemporaryDirectory directory;
    const std::string path = directory.file("payload.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // The path is quoted for the shell; md5sum prints 32 lower-case hex digits before the file
    // name.
    FILE* pipe = popen(("md5sum '" + path + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    ASSERT_EQ(pclose(pipe), 0);
    // Keeps only the 32 digits and upper-cases them to match upperHex.
    std::string expected(line, 32);
    for (char& digit : expected)
    {
        digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    }
    EXPECT_EQ(upperHex(blockwise), expected);
}

// Pieces of every size around the 64-byte block and its 56-byte length boundary.
TEST(Md5, DigestDoesNotDependOnHowTheBytesAreSplit)
{
    const std::vector<std::uint8_t> bytes = payload(1000);
    const Md5Digest whole = digestOf(bytes.data(), bytes.size());
    // Each piece size leaves a short last piece, picked by std::min; for example, 13 gives 76
    // pieces of 13 bytes and a final piece of 12.
    for (const std::size_t piece : {1u, 2u, 4u, 8u, 12u, 13u, 25u, 55u, 56u, 63u, 64u, 65u, 999u})
    {
        Md5Context context;
        md5_init(context);
        for (std::size_t offset = 0; offset < bytes.size(); offset += piece)
        {
            md5_update(context, bytes.data() + offset, std::min(piece, bytes.size() - offset));
        }
        // An empty update with a null pointer must leave the digest unchanged.
        md5_update(context, nullptr, 0);
        EXPECT_EQ(md5_final(context), whole) << "pieces of " << piece;
    }
}

TEST(Md5, MessagesAtThePaddingBoundaries)
{
    // 55 bytes leave room for the length in the last block; 56 do not.
    // Digests from Python's hashlib.
    EXPECT_EQ(upperHex(digestOf(std::string(55, 'a').data(), 55)), "EF1772B6DFF9A122358552954AD0DF65");
    // A 56-byte message needs 56 + 1 padding byte + 8 length bytes = 65, which is more than one
    // 64-byte block, so the padding spills into a second block; a 55-byte message fits exactly in
    // one.
    EXPECT_EQ(upperHex(digestOf(std::string(56, 'a').data(), 56)), "3B0C8AC703F828B04C6C197006D17218");
    EXPECT_EQ(upperHex(digestOf(std::string(64, 'a').data(), 64)), "014842D480B571495A4A0363793F7367");
}

TEST(Md5, ContextStartsAgainAfterFinal)
{
    Md5Context context;
    md5_init(context);
    md5_update(context, "abc", 3);
    md5_final(context);
    // The first final leaves the context in its initial state, so a second final gives the digest
    // of the empty message.
    EXPECT_EQ(upperHex(md5_final(context)), "D41D8CD98F00B204E9800998ECF8427E");
}
} // namespace
