// The Base64 codec that carries the DSP object's bytes in every state document and the plug-in
// state in MivoHost's settings file: any text decodes, and what it decodes to comes back through
// encode and decode unchanged; any bytes encode to a text that decodes back to them.
#include "Base64.h"
#include "FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;

    // The input as a text from a state document or settings file.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<unsigned char> decoded = DecodeBase64(text);
    require(decoded.size() <= size / 4 * 3 + 2, "decoding gives at most 3 bytes for 4 characters");
    const std::string reencoded = EncodeBase64(decoded.data(), decoded.size());
    require(DecodeBase64(reencoded) == decoded, "decode(encode(decode(text))) == decode(text)");

    // The input as bytes a DSP object hands over.
    const std::string encoded = EncodeBase64(data, size);
    require(encoded.size() == (size + 2) / 3 * 4, "4 characters for every 3 bytes begun");
    require(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
                std::string::npos,
            "only the alphabet and padding");
    require(DecodeBase64(encoded) == std::vector<unsigned char>(data, data + size), "decode(encode(bytes)) == bytes");
    return 0;
}
