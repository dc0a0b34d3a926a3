#include "WavDataChunk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// The sizes writers leave in the header until the end of the recording: 0 (most), or 0xFFFFFFFF
// (streaming writers that cannot come back to patch it).
bool isPlaceholderSize(std::uint32_t size)
{
    return size == 0 || size == 0xFFFFFFFFu;
}

std::uint32_t littleEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Reads count bytes at offset; false when they are not all there.
bool readAt(int fd, std::uint64_t offset, unsigned char* bytes, std::size_t count)
{
    while (count > 0)
    {
        const ssize_t got = ::pread(fd, bytes, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

class OpenFile
{
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

constexpr std::uint64_t kRiffHeaderBytes = 12;  // "RIFF", size, "WAVE"
constexpr std::uint64_t kChunkHeaderBytes = 8;  // id, size

} // namespace

bool WavDataChunk::holdsPlaceholderSizes() const
{
    return isPlaceholderSize(riffSizeField) && isPlaceholderSize(dataSizeField);
}

std::optional<WavDataChunk> readWavDataChunk(const std::string& path)
{
    const OpenFile file(path);
    struct stat status{};
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    WavDataChunk chunk;
    chunk.fileBytes = static_cast<std::uint64_t>(status.st_size);

    std::array<unsigned char, kRiffHeaderBytes> riff{};
    if (!readAt(file.fd(), 0, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    chunk.riffSizeField = littleEndian32(riff.data() + 4);

    // Every step moves on by at least a chunk header, so the walk ends with the file.
    std::uint64_t offset = kRiffHeaderBytes;
    std::array<unsigned char, kChunkHeaderBytes> header{};
    while (offset + kChunkHeaderBytes <= chunk.fileBytes && readAt(file.fd(), offset, header.data(), header.size()))
    {
        const std::uint32_t size = littleEndian32(header.data() + 4);
        if (std::memcmp(header.data(), "data", 4) == 0)
        {
            chunk.audioOffset = offset + kChunkHeaderBytes;
            chunk.dataSizeField = size;
            return chunk;
        }
        offset += kChunkHeaderBytes + size + (size & 1u);
    }
    return std::nullopt;
}
