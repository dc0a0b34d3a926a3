// The DSP framework's value byte stream reader, which reads the settings every mode stores: any
// bytes give a value or one of the reader's documented refusals, and a text or number value read
// from them comes back unchanged through the writer the modes are built with.
#include "FuzzRequire.h"
#include "SRDataObject.h"
#include "SRException.h"
#include "SRSocket.h"
#include "ValueStreamWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{
// The value at the front of bytes, or null when the reader refuses them.
std::unique_ptr<SRDataObject> readValue(const unsigned char* bytes, std::size_t size, std::size_t& leftOver)
{
    SRDataQueue queue;
    queue.Write(bytes, static_cast<int>(size));
    try
    {
        std::unique_ptr<SRDataObject> value = queue.ReadDataObject();
        leftOver = queue.GetQueuedBytes();
        return value;
    }
    catch (const SRException&)
    {
    }
    catch (const std::bad_alloc&)
    {
        // A negative dimension or an element count beyond 64 bits: refused before allocating.
    }
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;

    std::size_t leftOver = 0;
    const std::unique_ptr<SRDataObject> value = readValue(data, size, leftOver);
    if (value == nullptr)
    {
        return 0;
    }
    require(leftOver <= size, "the reader consumes bytes, never adds any");
    require(value->GetFillCursor() == value->GetElementCount(), "a value read is filled to its last element");
    if (value->GetType() != SRDataTypeString && value->GetType() != SRDataTypeDouble)
    {
        return 0;
    }

    std::vector<unsigned char> written;
    AppendValueStream(*value, written);
    std::size_t writtenLeftOver = 0;
    const std::unique_ptr<SRDataObject> reread = readValue(written.data(), written.size(), writtenLeftOver);
    require(reread != nullptr && writtenLeftOver == 0, "the writer's stream reads back whole");
    // Bytes, not operator==: a NaN element must come back as the same NaN.
    std::vector<unsigned char> rewritten;
    AppendValueStream(*reread, rewritten);
    require(rewritten == written, "a value read, written and read again is the same value");
    return 0;
}
