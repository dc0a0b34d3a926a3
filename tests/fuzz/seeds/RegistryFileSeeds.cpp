// Registry files in their export form: a product's key as MivoHost's installation writes it, and
// one with every kind of line.
#include "SeedFolder.h"

void writeRegistryFileSeeds(const SeedFolder& seeds)
{
    // CRLF lines: the header, a blank line, one key, a string value and a dword in eight hex
    // digits.
    seeds.write("product-key.reg", "Windows Registry Editor Version 5.00\r\n"
                                   "\r\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\r\n"
                                   "\"aNumber\"=\"123-456-789\"\r\n"
                                   "\"StatisticsCollectPort\"=dword:000001bb\r\n");
    // LF lines after a UTF-8 byte order mark: a comment, a default value with escaped quotes and
    // backslashes, a one-digit dword, a key line in other case with surrounding spaces, UTF-8
    // text, two names differing only in case, and a key opened a second time.
    seeds.write("every-line.reg", "\xEF\xBB\xBF; installed by hand\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Brannock]\n"
                                  "@=\"Brannock \\\"Mivo\\\" C:\\\\Programs\"\n"
                                  "\"Version\"=dword:1\n"
                                  "  [hkey_local_machine\\SOFTWARE\\brannock\\Mv6n]  \n"
                                  "\"Name\"=\"Gr\xC3\xBC\xC3\x9F" "e\"\n"
                                  "\"name\"=dword:FFFFFFFF\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Brannock]\n"
                                  "\"Version\"=\"2\"\n");
}
