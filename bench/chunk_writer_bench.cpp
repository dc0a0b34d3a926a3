// Saving a metadata change to a long WAV file: a Description edit written in
// place around 2 GiB of audio, and the same edit with a head grown past the
// audio's offset, which writes a complete new file. Each save is timed to the
// end of its fsync; the bytes it wrote are counted through the file seam.
//
// The file is sparse (its audio is a hole made by ftruncate), so only the new
// file of the full rewrite takes real space: 2 GiB, skipped when the folder
// has less than 3 GiB free. The folder is on disk, not tmpfs, so that the
// syncs reach a storage device: MIVO_BENCH_DIR, else /var/tmp, else the
// current folder.
#include "ChunkExceptions.h"
#include "FileSystemCalls.h"
#include "Riff.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <stdexcept>
#include <string>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace
{
// 2 GiB less the 2 bytes that would leave a part of a 6-byte frame.
constexpr std::uint64_t audioBytes = (2ull << 30) - 2;
constexpr std::uint64_t junkBytes = 4096;
constexpr std::uint64_t freeBytesForRewrite = 3ull << 30;
// A coding history this long outgrows the 4 KiB JUNK chunk in front of the audio.
constexpr std::size_t longHistoryCharacters = 8192;

// The real system calls, with the bytes of every write counted.
class CountingFileSystemCalls final : public FileSystemCalls
{
public:
    std::uint64_t writtenBytes() const { return writtenBytes_.load(); }
    void resetCount() { writtenBytes_ = 0; }

    SystemCallResult open(const std::string& path, int flags, unsigned permissions) override
    {
        return real().open(path, flags, permissions);
    }
    SystemCallResult close(int descriptor) override { return real().close(descriptor); }
    SystemCallResult read(int descriptor, void* buffer, std::size_t countBytes) override
    {
        return real().read(descriptor, buffer, countBytes);
    }
    SystemCallResult write(int descriptor, const void* buffer, std::size_t countBytes) override
    {
        const SystemCallResult result = real().write(descriptor, buffer, countBytes);
        if (result.ok())
        {
            writtenBytes_ += static_cast<std::uint64_t>(result.value);
        }
        return result;
    }
    SystemCallResult seek(int descriptor, std::int64_t offsetBytes, int whence) override
    {
        return real().seek(descriptor, offsetBytes, whence);
    }
    SystemCallResult sync(int descriptor) override { return real().sync(descriptor); }
    SystemCallResult truncate(int descriptor, std::uint64_t sizeBytes) override
    {
        return real().truncate(descriptor, sizeBytes);
    }
    SystemCallResult setPermissions(int descriptor, unsigned permissions) override
    {
        return real().setPermissions(descriptor, permissions);
    }
    SystemCallResult status(int descriptor, FileStatus& status) override { return real().status(descriptor, status); }
    SystemCallResult pathStatus(const std::string& path, FileStatus& status) override
    {
        return real().pathStatus(path, status);
    }
    SystemCallResult rename(const std::string& from, const std::string& to) override { return real().rename(from, to); }
    SystemCallResult remove(const std::string& path) override { return real().remove(path); }
    void pause(std::chrono::milliseconds duration) override { real().pause(duration); }

private:
    static FileSystemCalls& real() { return FileSystemCalls::posix(); }

    std::atomic<std::uint64_t> writtenBytes_{0};
};

CountingFileSystemCalls countingCalls;

bool isTmpfs(const std::string& folder)
{
    struct statfs status = {};
    return statfs(folder.c_str(), &status) == 0 && status.f_type == TMPFS_MAGIC;
}

// A fresh folder on disk for the files, removed at exit.
class BenchFolder
{
public:
    BenchFolder()
    {
        std::vector<std::string> candidates;
        if (const char* chosen = std::getenv("MIVO_BENCH_DIR"))
        {
            candidates.emplace_back(chosen);
        }
        candidates.emplace_back("/var/tmp");
        candidates.emplace_back(std::filesystem::current_path().string());
        for (const std::string& candidate : candidates)
        {
            if (!std::filesystem::is_directory(candidate) || isTmpfs(candidate))
            {
                continue;
            }
            std::string pattern = candidate + "/mivo-chunk-writer-bench-XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr)
            {
                path_ = pattern;
                return;
            }
        }
        throw std::runtime_error("no folder on disk to write the benchmark files in");
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }
    std::string file() const { return path_ + "/take.wav"; }
    std::uint64_t freeBytes() const
    {
        struct statvfs status = {};
        return statvfs(path_.c_str(), &status) == 0 ? std::uint64_t(status.f_bavail) * status.f_frsize : 0;
    }

private:
    std::string path_;
};

BenchFolder& folder()
{
    static BenchFolder instance;
    return instance;
}

void putU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void putChunkHeader(std::vector<std::uint8_t>& bytes, const char* id, std::uint32_t sizeBytes)
{
    bytes.insert(bytes.end(), id, id + 4);
    putU32(bytes, sizeBytes);
}

// fmt (48 kHz stereo 24-bit), bext (version 1), a 4 KiB JUNK chunk and 2 GiB
// of audio left as a hole.
void writeSparseTake(const std::string& path)
{
    constexpr std::uint32_t bextBytes = 602;
    std::vector<std::uint8_t> head;
    const std::uint64_t formBytes = 4 + (8 + 16) + (8 + bextBytes) + (8 + junkBytes) + 8 + audioBytes;
    putChunkHeader(head, "RIFF", static_cast<std::uint32_t>(formBytes));
    head.insert(head.end(), {'W', 'A', 'V', 'E'});
    putChunkHeader(head, "fmt ", 16);
    const std::uint8_t fmt[16] = {1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0x65, 0x04, 0, 6, 0, 24, 0};
    head.insert(head.end(), fmt, fmt + 16);
    putChunkHeader(head, "bext", bextBytes);
    std::vector<std::uint8_t> bext(bextBytes, 0);
    std::memcpy(bext.data(), "Take 1", 6);
    bext[346] = 1; // version
    head.insert(head.end(), bext.begin(), bext.end());
    putChunkHeader(head, "JUNK", junkBytes);
    head.insert(head.end(), junkBytes, 0);
    putChunkHeader(head, "data", static_cast<std::uint32_t>(audioBytes));

    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = descriptor >= 0 && ::write(descriptor, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
              ::ftruncate(descriptor, static_cast<off_t>(head.size() + audioBytes)) == 0;
    ok = descriptor >= 0 && ::close(descriptor) == 0 && ok;
    if (!ok)
    {
        throw std::runtime_error("cannot write " + path);
    }
}

// Parses the file, sets the Description (and the coding history when given)
// and saves. Returns the seconds of the save alone.
double editAndSave(const std::string& path, const std::u16string& codingHistory)
{
    const ScopedFileSystemCalls scope(countingCalls);
    Riff root;
    Chunk_Global& global = root.global();
    global.fileName = path;
    if (!global.inputFile.open(path, Plain_File::readMode))
    {
        throw std::runtime_error("cannot open " + path);
    }
    ChunkHeader header = ChunkHeader::forRoot(global.inputFile.size());
    root.readChunk(header);
    global.bextFields.value()["description"] = u"Take 2";
    if (!codingHistory.empty())
    {
        global.bextFields.value()["codinghistory"] = codingHistory;
    }
    root.modifyPath(ChunkCodes::wave, ChunkCodes::bext);

    countingCalls.resetCount();
    const auto start = std::chrono::steady_clock::now();
    root.writeFile();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Measured
{
    double totalSeconds = 0;
    std::int64_t saves = 0;
    std::uint64_t bytesPerSave = 0;

    double meanSeconds() const { return saves == 0 ? 0 : totalSeconds / static_cast<double>(saves); }
};

Measured inPlace;
Measured rewrite;

void runSaves(benchmark::State& state, const std::u16string& codingHistory, Measured& measured)
{
    const std::string path = folder().file();
    for (auto _ : state)
    {
        writeSparseTake(path);
        const double seconds = editAndSave(path, codingHistory);
        state.SetIterationTime(seconds);
        measured.totalSeconds += seconds;
        ++measured.saves;
        measured.bytesPerSave = countingCalls.writtenBytes();
    }
    state.counters["bytes_written_per_save"] = static_cast<double>(measured.bytesPerSave);
    std::filesystem::remove(path);
}

void descriptionEditInPlace(benchmark::State& state)
{
    runSaves(state, u"", inPlace);
}

void descriptionEditThroughANewFile(benchmark::State& state)
{
    if (folder().freeBytes() < freeBytesForRewrite)
    {
        state.SkipWithError(
            ("skipped: the full rewrite writes 2 GiB and " + folder().path() + " has less than 3 GiB free").c_str());
        return;
    }
    runSaves(state, std::u16string(longHistoryCharacters, u'x'), rewrite);
}

BENCHMARK(descriptionEditInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(descriptionEditThroughANewFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    std::printf("Files in %s\n", folder().path().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (inPlace.saves > 0)
    {
        std::printf("in place:           %10.3f ms per save, %llu bytes written\n", inPlace.meanSeconds() * 1e3,
                    static_cast<unsigned long long>(inPlace.bytesPerSave));
    }
    if (rewrite.saves > 0)
    {
        std::printf("through a new file: %10.3f ms per save, %llu bytes written\n", rewrite.meanSeconds() * 1e3,
                    static_cast<unsigned long long>(rewrite.bytesPerSave));
    }
    if (inPlace.saves > 0 && rewrite.saves > 0 && inPlace.meanSeconds() > 0)
    {
        std::printf("the new file takes %.0f times as long\n", rewrite.meanSeconds() / inPlace.meanSeconds());
    }
    return 0;
}
