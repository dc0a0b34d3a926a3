/*
 * Checks EncodeBase64 and DecodeBase64 three ways: against fixed known answers, against
 * Boost.Archive's encoder on random bytes, and on texts where decoding has to stop early. The
 * known-answer and decode rows run as parameterized suites. Each test is named from the row's name
 * field through the lambda given to the instantiation, and operator<< prints that name when a row
 * fails. The random test covers every length from 0 to 64, so each of the three tail sizes (0, 1
 * or 2 leftover bytes) comes up many times. Decoding is expected to keep only the bytes before the
 * first pad, blank or other character outside the alphabet.
 */
#include "Base64.h"

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/transform_width.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
// Copies the characters one by one into unsigned chars, so a string literal can be compared with
// DecodeBase64's byte vector; a char such as '\xfb' keeps its bit pattern.
std::vector<unsigned char> bytesOf(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string encode(const std::string& text)
{
    const std::vector<unsigned char> bytes = bytesOf(text);
    return EncodeBase64(bytes.data(), bytes.size());
}

// Boost.Archive's encoder as an independent reference: it emits the characters without padding.
std::string referenceEncode(const std::vector<unsigned char>& bytes)
{
    using Encoder = boost::archive::iterators::base64_from_binary<
        boost::archive::iterators::transform_width<std::vector<unsigned char>::const_iterator, 6, 8>>;
    // transform_width regroups the 8-bit bytes into 6-bit values, filling the last partial group
    // with zero bits, and base64_from_binary maps each value to its alphabet character.
    std::string text(Encoder(bytes.begin()), Encoder(bytes.end()));
    // The pad count is (3 - n % 3) % 3: 4 bytes give (3 - 1) % 3 = 2 pads, 5 bytes give 1, and 3
    // bytes give (3 - 0) % 3 = 0, the outer % 3 turning 3 into 0.
    text.append((3 - bytes.size() % 3) % 3, '=');
    return text;
}

// One row checked in both directions: the raw bytes must encode to the text, and the text must
// decode back to the bytes.
struct KnownAnswer
{
    const char* name;
    std::string bytes;
    std::string text;
};

// Lets gtest print a failing row by its name instead of dumping its raw bytes.
std::ostream& operator<<(std::ostream& out, const KnownAnswer& row)
{
    return out << row.name;
}

class Base64KnownAnswers : public testing::TestWithParam<KnownAnswer>
{
};

TEST_P(Base64KnownAnswers, EncodesAndDecodesBackToTheBytes)
{
    EXPECT_EQ(encode(GetParam().bytes), GetParam().text);
    EXPECT_EQ(DecodeBase64(GetParam().text), bytesOf(GetParam().bytes));
}

// RFC 4648, section 10, and bytes that use the two last characters of the alphabet.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64KnownAnswers,
                         testing::Values(KnownAnswer{"Empty", "", ""}, KnownAnswer{"f", "f", "Zg=="},
                                         KnownAnswer{"fo", "fo", "Zm8="}, KnownAnswer{"foo", "foo", "Zm9v"},
                                         KnownAnswer{"foob", "foob", "Zm9vYg=="},
                                         KnownAnswer{"fooba", "fooba", "Zm9vYmE="},
                                         KnownAnswer{"foobar", "foobar", "Zm9vYmFy"},
                                         KnownAnswer{"HighBits", std::string("\xfb\xff\xbf", 3), "+/+/"}),
                         [](const testing::TestParamInfo<KnownAnswer>& info) { return info.param.name; });

TEST(Base64, AgreesWithAnIndependentEncoderOnRandomBytesOfEveryTailLength)
{
    // The fixed seed gives the same bytes on every run, so a failure can be reproduced.
    std::mt19937 random(1770);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length = 0; length <= 64; ++length)
    {
        std::vector<unsigned char> bytes(length);
        for (unsigned char& b : bytes)
        {
            b = static_cast<unsigned char>(byte(random));
        }
        const std::string text = EncodeBase64(bytes.data(), bytes.size());
        // Streaming the length into the message names the failing length.
        EXPECT_EQ(text, referenceEncode(bytes)) << length;
        EXPECT_EQ(DecodeBase64(text), bytes) << length;
    }
}

TEST(Base64, TwoBytesGiveFourCharactersEndingInOnePad)
{
    // Bits 00000100 00000001 split into the 6-bit groups 000001, 000000 and 0001 filled out to
    // 000100, that is 1, 0 and 4, giving B, A and E, followed by one '=' for the missing third
    // byte.
    const unsigned char chunk[2] = {4, 1};
    const std::string text = EncodeBase64(chunk, 2);
    EXPECT_EQ(text, "BAE=");
}

// Note the field order: the text comes first and the bytes second, the reverse of KnownAnswer.
struct DecodeCase
{
    const char* name;
    std::string text;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const DecodeCase& row)
{
    return out << row.name;
}

class Base64DecodeStops : public testing::TestWithParam<DecodeCase>
{
};

// Checks decoding only, since none of these texts is what the encoder would produce.
TEST_P(Base64DecodeStops, GivesWhatPrecedesTheStop)
{
    EXPECT_EQ(DecodeBase64(GetParam().text), bytesOf(GetParam().bytes));
}

// A tail decodes as far as it has whole bytes: "Zm9vYmE" gives "foo" from its first four
// characters and "ba" from "YmE", while a lone trailing "Y" gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Decoding, Base64DecodeStops,
    testing::Values(DecodeCase{"DataAfterPadIsIgnored", "Zg==Zm9v", "f"},
                    DecodeCase{"PadInsideAGroupEndsIt", "Zm9v=Zm9v", "foo"},
                    DecodeCase{"BlankEndsTheData", "Zm9v Zm9v", "foo"},
                    DecodeCase{"LineBreakEndsTheData", "Zm9v\r\nZm9v", "foo"},
                    DecodeCase{"OtherCharacterEndsTheData", "Zm9v-Zm9v", "foo"},
                    DecodeCase{"ThreeCharacterTailGivesTwoBytes", "Zm9vYmE", "fooba"},
                    DecodeCase{"TwoCharacterTailGivesOneByte", "Zm9vYg", "foob"},
                    DecodeCase{"SingleCharacterGivesNothing", "Z", ""},
                    DecodeCase{"SingleCharacterTailGivesNothing", "Zm9vY", "foo"},
                    DecodeCase{"LeadingBlankGivesNothing", " Zm9v", ""}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });
} // namespace
