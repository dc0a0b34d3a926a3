#include "FormatErrorText.h"
#include "SRDataObject.h"
#include "SRException.h"
#include "SRSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace
{
TEST(FormatErrorText, FormatsEachArgumentVariant)
{
    EXPECT_STREQ(FormatErrorText("The specified block (%s) does not exist.", "2C4E5490"),
                 "The specified block (2C4E5490) does not exist.");
    EXPECT_STREQ(FormatErrorText("Chunk-size of block %s does not match system's chunk-size (%d)", "B", 64),
                 "Chunk-size of block B does not match system's chunk-size (64)");
    EXPECT_STREQ(FormatErrorText("The samplerate-callback of block %s has not yet executed; local fs = %.0f Hz",
                                 "B", 44100.4),
                 "The samplerate-callback of block B has not yet executed; local fs = 44100 Hz");
    EXPECT_STREQ(FormatErrorText("Block %s is not ready because: %s", "B", "no taps"),
                 "Block B is not ready because: no taps");
}

TEST(FormatErrorText, TextSurvivesOneFurtherCallAndIsOverwrittenByTheSecond)
{
    const char* a = FormatErrorText("A %s", "1");
    const char* b = FormatErrorText("B %s", "2");
    EXPECT_STREQ(a, "A 1");
    EXPECT_NE(a, b);
    const char* c = FormatErrorText("C %s", "3");
    EXPECT_EQ(c, a); // the same buffer again
    EXPECT_STREQ(a, "C 3");
    EXPECT_STREQ(b, "B 2");
}

TEST(FormatErrorText, FirstCallOfAThreadWritesTheSecondBuffer)
{
    // A fresh thread has fresh buffers: its first text lands in the second
    // buffer, so its second text lands in the first, which precedes it.
    const char* first = nullptr;
    const char* second = nullptr;
    std::thread([&] {
        first = FormatErrorText("%s", "x");
        second = FormatErrorText("%s", "y");
    }).join();
    EXPECT_LT(second, first);
    EXPECT_EQ(first - second, kErrorTextBufferBytes);
}

TEST(FormatErrorText, LongTextsAreCutTo4095Characters)
{
    const std::string longText(5000, 'x');
    const char* text = FormatErrorText("%s", longText.c_str());
    EXPECT_EQ(std::strlen(text), 4095u);
    EXPECT_EQ(std::string(text), longText.substr(0, 4095));

    const char* exact = FormatErrorText("%s!", std::string(4094, 'y').c_str());
    EXPECT_EQ(std::strlen(exact), 4095u);
    EXPECT_EQ(exact[4094], '!');
}

TEST(FormatErrorText, ThreadsDoNotShareBuffers)
{
    const char* mine = FormatErrorText("main %s", "thread");
    std::thread([] {
        for (int i = 0; i < 4; ++i)
            FormatErrorText("worker %s", "thread");
    }).join();
    EXPECT_STREQ(mine, "main thread");
}

TEST(SRException, TextsOfTheTwoExceptionKinds)
{
    const SRSocketException socketError;
    EXPECT_EQ(socketError.GetText(), nullptr);
    EXPECT_STREQ(socketError.GetFirstDetail(), "");

    SRDataQueue queue;
    const unsigned char stream[] = {0x40, 0, 0, 0, 0, 0, 0, 0, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0}; // type 2, nDim -1
    queue.Write(stream, sizeof stream);
    try
    {
        queue.ReadDataObject();
        FAIL() << "no exception";
    }
    catch (const SRException& error)
    {
        EXPECT_STREQ(error.GetText(), "Protocol Error: nDim < 0");
    }
}
} // namespace
