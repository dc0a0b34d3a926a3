// The file list a drop hands over: which URIs become paths, and which lists are refused.

#include "UriList.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using mivodesktop::parseUriList;
using Paths = std::vector<std::string>;

// list is the raw text a drop hands over, exactly as parseUriList receives it.
struct UriListCase : mivotest::NamedCase {
    std::string list;
    std::optional<Paths> paths; // nothing: the list is refused
};

// Each table row is one named test case.
class UriListParsing : public testing::TestWithParam<UriListCase> {};

// The optional is compared as a whole, so a refused list (nullopt) and a list with no usable file
// (empty Paths) count as different outcomes.
TEST_P(UriListParsing, GivesTheLocalFilesOfTheList)
{
    EXPECT_EQ(parseUriList(GetParam().list), GetParam().paths);
}

// File URIs with an empty host or localhost, in any case, become %-decoded paths in list order.
// Other schemes, other hosts, # comments, empty lines and relative file: references are skipped
// without refusing the list. A bad, cut-off or NUL escape, or a raw NUL, refuses the whole list,
// even after good lines. The length 20 keeps the raw NUL and ".wav\r\n", which the const char*
// constructor would drop. The split "\x9f" "e" stops 'e' from being read as a third hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, UriListParsing,
    testing::Values(
        UriListCase{{"EmptyHostWithAnEscapedBlank"}, "file:///tmp/a%20b.wav\r\n", Paths{"/tmp/a b.wav"}},
        UriListCase{{"Localhost"}, "file://localhost/x", Paths{"/x"}},
        UriListCase{{"SchemeAndHostInAnyCase"}, "FILE://LocalHost/x\r\n", Paths{"/x"}},
        UriListCase{{"TwoFilesInOrder"}, "file:///a.wav\r\nfile:///b.wav\r\n", Paths{"/a.wav", "/b.wav"}},
        UriListCase{{"HttpIsSkipped"}, "http://example.org/a.wav\r\nfile:///b.wav\r\n", Paths{"/b.wav"}},
        UriListCase{{"AnotherMachinesFileIsSkipped"}, "file://studio2/a.wav\r\n", Paths{}},
        UriListCase{{"CommentIsSkipped"}, "# dragged from a file manager\r\nfile:///a.wav\r\n", Paths{"/a.wav"}},
        UriListCase{{"LastLineWithoutCrlf"}, "file:///a.wav\r\nfile:///last.wav", Paths{"/a.wav", "/last.wav"}},
        UriListCase{{"BareLineFeeds"}, "file:///a.wav\nfile:///b.wav\n", Paths{"/a.wav", "/b.wav"}},
        UriListCase{{"EmptyLinesAreIgnored"}, "\r\n\r\nfile:///a.wav\r\n\r\n", Paths{"/a.wav"}},
        UriListCase{{"SingleSlashForm"}, "file:/tmp/x.wav\r\n", Paths{"/tmp/x.wav"}},
        UriListCase{{"RelativeReferenceIsSkipped"}, "file:tmp/x.wav\r\n", Paths{}},
        UriListCase{{"BytesThatAreNotUtf8StayBytes"}, "file:///tmp/Mix%FF%C3.wav\r\n", Paths{"/tmp/Mix\xff\xc3.wav"}},
        UriListCase{{"EscapedUtf8"}, "file:///tmp/Gr%C3%BC%C3%9Fe.wav", Paths{"/tmp/Gr\xc3\xbc\xc3\x9f" "e.wav"}},
        UriListCase{{"QueryAndFragmentAreNoPartOfTheName"}, "file:///tmp/a.wav#part\r\n", Paths{"/tmp/a.wav"}},
        UriListCase{{"AnOptionLikeNameStaysAPathUnderRoot"}, "file:///-rf\r\n", Paths{"/-rf"}},
        UriListCase{{"EmptyList"}, "", Paths{}},
        UriListCase{{"MalformedEscapeIsRefused"}, "file:///a.wav\r\nfile:///tmp/a%2.wav\r\n", std::nullopt},
        UriListCase{{"EscapeCutOffAtTheEndIsRefused"}, "file:///tmp/a%2", std::nullopt},
        UriListCase{{"NonHexEscapeIsRefused"}, "file:///tmp/a%zz.wav", std::nullopt},
        UriListCase{{"EscapedNulIsRefused"}, "file:///tmp/a%00.wav", std::nullopt},
        // Opened by its C string, the path would name "/tmp/a", another file than the one dropped.
        UriListCase{{"RawNulIsRefused"}, std::string("file:///tmp/a\0.wav\r\n", 20), std::nullopt},
        UriListCase{{"TerminatorAtTheEndIsNoPartOfTheList"}, std::string("file:///tmp/a.wav\0", 18),
                    Paths{"/tmp/a.wav"}}),
    mivotest::CaseName());

} // namespace
