#include "SRSocket.h"

#include "SRDataObject.h"
#include "SRException.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

int SRCoreSocket::Write(const void*, int)
{
    return 0;
}

int SRCoreSocket::Read(void*, int)
{
    return 0;
}

namespace
{
constexpr int kBytesPerDouble = 8;

double decodeBigEndianDouble(const unsigned char* bytes)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < kBytesPerDouble; ++i)
        bits = (bits << 8) | bytes[i];
    return std::bit_cast<double>(bits);
}
} // namespace

void SRSocket::readExactly(void* bytes, int lengthInBytes)
{
    if (Read(bytes, lengthInBytes) < lengthInBytes)
        throw SRSocketException();
}

double SRSocket::ReadDouble()
{
    unsigned char bytes[kBytesPerDouble];
    readExactly(bytes, kBytesPerDouble);
    return decodeBigEndianDouble(bytes);
}

int SRSocket::ReadInt()
{
    const double value = std::trunc(ReadDouble());
    if (!(value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX)))
        return INT_MIN;
    return static_cast<int>(value);
}

std::complex<double> SRSocket::ReadComplex()
{
    const double real = ReadDouble();
    const double imaginary = ReadDouble();
    return {real, imaginary};
}

void SRSocket::ReadDoubles(double* destination, std::uint64_t count)
{
    if (count == 0)
        return;
    std::vector<unsigned char> block(std::min(count, kMaxDoublesPerRead) * kBytesPerDouble);
    while (count > 0)
    {
        const std::uint64_t doublesInBlock = std::min(count, kMaxDoublesPerRead);
        readExactly(block.data(), static_cast<int>(doublesInBlock * kBytesPerDouble));
        for (std::uint64_t i = 0; i < doublesInBlock; ++i)
            destination[i] = decodeBigEndianDouble(block.data() + i * kBytesPerDouble);
        destination += doublesInBlock;
        count -= doublesInBlock;
    }
}

void SRSocket::ReadString(std::string& text)
{
    text.clear();
    text.reserve(100); // short texts then cost one allocation
    for (;;)
    {
        char byte = 0;
        readExactly(&byte, 1);
        if (byte == '\0')
            return;
        text.push_back(byte);
    }
}

int SRDataQueue::Write(const void* bytes, int lengthInBytes)
{
    if (lengthInBytes <= 0)
        return 0;
    const auto* first = static_cast<const unsigned char*>(bytes);
    bytes_.insert(bytes_.end(), first, first + lengthInBytes);
    return lengthInBytes;
}

int SRDataQueue::Read(void* bytes, int lengthInBytes)
{
    if (lengthInBytes <= 0)
        return 0;
    const auto delivered = static_cast<int>(std::min<std::size_t>(bytes_.size(), static_cast<std::size_t>(lengthInBytes)));
    std::copy_n(bytes_.begin(), delivered, static_cast<unsigned char*>(bytes));
    bytes_.erase(bytes_.begin(), bytes_.begin() + delivered);
    return delivered;
}

namespace
{
// The fewest stream bytes one element of the type can take: a text is at
// least its 0 byte, a nested value at least its type code and nDim.
std::uint64_t minimumBytesPerElement(int type)
{
    switch (type)
    {
    case SRDataTypeString: return 1;
    case SRDataTypeDouble: return kBytesPerDouble;
    case SRDataTypeComplex: return 2 * kBytesPerDouble;
    case SRDataTypeObject: return 2 * kBytesPerDouble;
    default: return 0;
    }
}
} // namespace

std::unique_ptr<SRDataObject> SRDataQueue::ReadDataObject()
{
    return readDataObject(0);
}

std::unique_ptr<SRDataObject> SRDataQueue::readDataObject(int nestingDepth)
{
    if (nestingDepth > kMaxNestingDepth)
        throw SRStringException("Protocol Error: nesting too deep");
    const int type = ReadInt();
    const int dimensionCount = ReadInt();
    if (dimensionCount < 0)
        throw SRStringException("Protocol Error: nDim < 0");

    SRDataObject::Dimensions dimensions;
    for (int i = 0; i < dimensionCount; ++i)
        dimensions.push_back(static_cast<std::int64_t>(ReadInt()));

    // Refuse a value that cannot fit in what is queued before allocating for it.
    const std::uint64_t count = SRDataObject::CountElements(dimensions);
    const std::uint64_t bytesPerElement = minimumBytesPerElement(type);
    if (bytesPerElement != 0 && count > GetQueuedBytes() / bytesPerElement)
        throw SRSocketException();

    auto value = std::make_unique<SRDataObject>(dimensions, type);
    switch (type)
    {
    case SRDataTypeString:
        for (std::uint64_t i = 0; i < count; ++i)
        {
            ReadString(value->Strings()[i]);
            value->SetFillCursor(i + 1);
        }
        break;
    case SRDataTypeDouble:
        if (count > 9)
        {
            ReadDoubles(value->Doubles(), count);
        }
        else
        {
            for (std::uint64_t i = 0; i < count; ++i)
                value->Doubles()[i] = ReadDouble();
        }
        value->SetFillCursor(count);
        break;
    case SRDataTypeComplex:
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const std::complex<double> element = ReadComplex();
            value->Complexes()[i] = SRComplex{element.real(), element.imag()};
            value->SetFillCursor(i + 1);
        }
        break;
    case SRDataTypeObject:
        for (std::uint64_t i = 0; i < count; ++i)
        {
            value->SetObject(i, readDataObject(nestingDepth + 1).release());
            value->SetFillCursor(i + 1);
        }
        break;
    default:
        throw SRStringException("Protocol Error: Illegal data type");
    }
    return value;
}
