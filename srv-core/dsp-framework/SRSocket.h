#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class SRDataObject;

// Base byte stream. Its own transport delivers nothing.
class SRCoreSocket
{
public:
    virtual ~SRCoreSocket() = default;
    // Returns the number of bytes taken.
    virtual int Write(const void* bytes, int lengthInBytes);
    // Returns the number of bytes delivered into bytes (at most lengthInBytes).
    virtual int Read(void* bytes, int lengthInBytes);
};

// Adds the typed readers of the value byte stream: every number is an 8-byte
// big-endian IEEE double; counts and codes are doubles truncated toward zero.
// Every reader throws SRSocketException (by value) when Read delivers fewer
// bytes than asked.
class SRSocket : public SRCoreSocket
{
public:
    double ReadDouble();
    // A double truncated toward zero; NaN and values outside the int range
    // give INT_MIN, as the processor's own conversion does, so they are
    // refused as negative counts downstream.
    int ReadInt();
    std::complex<double> ReadComplex();
    // Reads count doubles in blocks of at most kMaxDoublesPerRead, one Read per block.
    void ReadDoubles(double* destination, std::uint64_t count);
    // Reads bytes up to and including a 0 byte, one byte per Read; returns the text without it.
    void ReadString(std::string& text);

    // Bulk reads go through a temporary buffer of at most 8,000,000 bytes.
    static constexpr std::uint64_t kMaxDoublesPerRead = 1000000;

private:
    void readExactly(void* bytes, int lengthInBytes);
};

// An unbounded in-memory FIFO of bytes; the one stream the system reads values from.
class SRDataQueue : public SRSocket
{
public:
    int Write(const void* bytes, int lengthInBytes) override;
    int Read(void* bytes, int lengthInBytes) override;

    // Bytes queued and not yet read.
    std::size_t GetQueuedBytes() const { return bytes_.size(); }

    // Reads one complete value from the front of the queue. Throws
    // SRStringException for a negative nDim ("Protocol Error: nDim < 0"), an
    // illegal type code ("Protocol Error: Illegal data type") or nested values
    // more than kMaxNestingDepth levels below the value read
    // ("Protocol Error: nesting too deep"), SRSocketException when the queue
    // ends inside the value (also when the value declares more elements than
    // the queued bytes can hold, which is checked before anything is
    // allocated), and std::bad_alloc for a negative dimension or an element
    // count beyond what can be addressed.
    std::unique_ptr<SRDataObject> ReadDataObject();

    // Deepest nesting ReadDataObject accepts: the reader takes one stack frame
    // per level, and stored values nest one or two levels at most.
    static constexpr int kMaxNestingDepth = 64;

private:
    // nestingDepth: levels between the value ReadDataObject was asked for and this one.
    std::unique_ptr<SRDataObject> readDataObject(int nestingDepth);

    std::deque<unsigned char> bytes_;
};
