// Field values taken from a file's content (XMP, aXML, iXML imports).

#include "BwfFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct ImportCase
{
    // Each case's name is passed to testing::PrintToStringParamName to build the name of its test
    // instance.
    const char* name;
    // Makes the file to import in folder and gives its path.
    std::function<std::string(const std::filesystem::path& folder)> makeFile;
    // The value setFromFile is expected to return.
    bool result;
    std::string reason;   // the refusal's reason; empty when taken
    // On a refusal this stays "<old/>", the value the test sets before the import, which shows
    // that a refused file leaves the field as it was.
    std::string expected; // get("XMP") afterwards
};

class Import : public BwfFileTest, public testing::WithParamInterface<ImportCase>
{
};

// The field is given a known value and the log is emptied first, so afterwards the test can tell a
// taken file from a refused one and sees only the log line from the import.
TEST_P(Import, TakesOnlyTheTextOfARegularFile)
{
    const ImportCase& testCase = GetParam();
    Bwf_File file;
    openFixture(file, bwfFixture(bextWithDescription("Take")));
    ASSERT_TRUE(file.set("XMP", "<old/>", {}));
    file.errorLog.clear();
    const std::string importPath = testCase.makeFile(directory.path());

    // The field is named "xmp" here and read back as "XMP"; the test expects both names to reach
    // the same field.
    EXPECT_EQ(file.setFromFile("xmp", importPath, {}), testCase.result);
    EXPECT_EQ(file.get("XMP"), testCase.expected);
    if (testCase.reason.empty())
    {
        EXPECT_EQ(file.errorLog.text(), "");
    }
    else
    {
        EXPECT_EQ(linesOf(file.errorLog),
                  std::vector<std::string>{line("Malformed input (xmp=file://" + importPath + ", " + testCase.reason +
                                                ")")});
    }
}

// Captures content by value so that the returned maker still owns the text after fileWith returns;
// each case writes its own folder's import.xml.
std::function<std::string(const std::filesystem::path&)> fileWith(std::string content)
{
    return [content](const std::filesystem::path& folder)
    {
        const std::string path = (folder / "import.xml").string();
        writeBytesTo(path, Bytes(content.begin(), content.end()));
        return path;
    };
}

// In XmlText the lone LF comes back as CR LF while the multi-byte UTF-8 sequence is kept. An empty
// file is taken and clears the field. Every refused case expects "<old/>" to remain.
INSTANTIATE_TEST_SUITE_P(
    BwfFile, Import,
    testing::Values(
        ImportCase{"XmlText", fileWith("<x:xmpmeta>\n\xC3\xA9</x:xmpmeta>"), true, "",
                   "<x:xmpmeta>\r\n\xC3\xA9</x:xmpmeta>"},
        // A file's content is a value like any other, never an instruction.
        ImportCase{"NoChangeIsText", fileWith("NOCHANGE"), true, "", "NOCHANGE"},
        ImportCase{"EmptyFileClears", fileWith(""), true, "", ""},
        ImportCase{"Missing", [](const std::filesystem::path& folder) { return (folder / "missing.xml").string(); },
                   false, "File does not exist", "<old/>"},
        ImportCase{"Folder",
                   [](const std::filesystem::path& folder)
                   {
                       // A folder exists at the path, so the refusal is about the kind of file,
                       // not a missing one.
                       std::filesystem::create_directory(folder / "sub");
                       return (folder / "sub").string();
                   },
                   false, "Not a regular file", "<old/>"},
        ImportCase{"Device", [](const std::filesystem::path&) { return std::string("/dev/zero"); }, false,
                   "Not a regular file", "<old/>"},
        // Opening a pipe for reading would wait for a writer that never comes.
        ImportCase{"Pipe",
                   [](const std::filesystem::path& folder)
                   {
                       const std::string path = (folder / "pipe").string();
                       // EXPECT rather than ASSERT, because ASSERT's early return cannot compile
                       // in a lambda that returns a string.
                       EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                       return path;
                   },
                   false, "Not a regular file", "<old/>"},
        ImportCase{"TooBig",
                   [](const std::filesystem::path& folder)
                   {
                       const std::string path = (folder / "big.xml").string();
                       writeBytesTo(path, bytesOf("<x/>"));
                       // The size is one byte past largestImportBytes, so the refusal comes from
                       // the size alone and the file needs no real content.
                       std::filesystem::resize_file(path, Bwf_File::largestImportBytes + 1); // a hole
                       return path;
                   },
                   false, "File is too big", "<old/>"},
        ImportCase{"NotUtf8", fileWith("caf\xE9"), false, "File is not UTF-8 text", "<old/>"},
        ImportCase{"ZeroByte", fileWith(std::string("a\0b", 3)), false, "File is not UTF-8 text", "<old/>"}),
    testing::PrintToStringParamName());
} // namespace
