/*
 * Wraps one file descriptor with the engine's policies for opening, creating and uniquely naming
 * files, and sends every system call and pause through the FileSystemCalls reference it holds.
 * open, create and createUnique first close any open file and set name_. open and create share
 * openWithRetry, which tries once more after a pause. position_ and size_ cache what the system
 * last reported; read and write advance them, and any failure or untracked effect resets them to
 * unknown, so the next query asks the system again. The static helpers act on path names without
 * an open file.
 */
#include "Plain_File.h"

#include "DateTimeText.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "files beyond 4 GiB need 64-bit offsets");

namespace
{
// New files get read and write permission for everyone the umask allows, as
// files written by any other program.
constexpr unsigned newFilePermissions = 0666;

constexpr std::chrono::milliseconds openRetryPause{1000};
// Creating a temporary file beside the original waits longer: whatever holds
// the name is often still writing or scanning the previous file of that name.
constexpr std::chrono::milliseconds createRetryPause{3000};

// A file made under a unique name is a temporary copy of someone's file: nobody
// else may read it until it takes the original's place and permissions.
constexpr unsigned privateFilePermissions = 0600;
// Six characters from 62 give 5.7e10 names; a folder would need many thousand
// stale temporary files before 100 tries in a row met taken names.
constexpr int uniqueNameAttempts = 100;

// Each character is drawn uniformly from the 62 in the table. sizeof counts the terminating null,
// so the highest index is sizeof - 2, that is 61.
std::string randomSuffix()
{
    static constexpr char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The generator is seeded once per thread, so threads share no generator state and need no
    // lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof characters - 2);
    std::string suffix(Plain_File::uniqueSuffixCharacters, ' ');
    for (char& character : suffix)
    {
        character = characters[pick(generator)];
    }
    return suffix;
}
} // namespace

Plain_File::Plain_File(FileSystemCalls& calls)
    : calls_(calls)
{
}

Plain_File::~Plain_File()
{
    close();
}

bool Plain_File::open(const std::string& name, int mode)
{
    // Closing first means a previous descriptor is never leaked and its cached position and size
    // never carry over to the new file.
    close();
    name_ = name;
    int flags = O_CLOEXEC;
    switch (mode)
    {
    case readMode:
        flags |= O_RDONLY;
        break;
    // writeMode has no O_TRUNC: an existing file keeps its content, and writing starts at offset
    // 0, over it.
    case writeMode:
    case writeMode3:
        flags |= O_WRONLY | O_CREAT;
        break;
    // There is no O_CREAT here, so a missing file fails with ENOENT and, as openWithRetry is told,
    // is not retried.
    case readWriteMode:
        flags |= O_RDWR;
        break;
    // The previous file is already closed and name_ already replaced when an unknown mode is
    // refused.
    default:
        return false;
    }
    return openWithRetry(flags, openRetryPause, false);
}

bool Plain_File::create(const std::string& name, bool replace)
{
    close();
    name_ = name;
    // Without replace, O_EXCL makes an existing file fail with EEXIST. Every failure, ENOENT
    // included, gets the one retry.
    const int flags = O_CLOEXEC | O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL);
    return openWithRetry(flags, createRetryPause, true);
}

bool Plain_File::createUnique(const std::string& prefix)
{
    close();
    const int flags = O_CLOEXEC | O_WRONLY | O_CREAT | O_EXCL;
    // Only one pause is spent across all attempts, and taken names do not use it. EEXIST, EACCES
    // (pause), EEXIST, EACCES returns false after three names.
    bool retried = false;
    for (int attempt = 0; attempt < uniqueNameAttempts; ++attempt)
    {
        // A new name on every attempt; after a failure name_ keeps the last name tried.
        name_ = prefix + randomSuffix();
        const SystemCallResult result = calls_.open(name_, flags, privateFilePermissions);
        if (result.ok())
        {
            descriptor_ = static_cast<int>(result.value);
            return true;
        }
        if (result.error == EEXIST)
        {
            // O_EXCL guarantees a file that already exists is never opened, so a taken name just
            // moves on to the next, without a pause.
            continue;
        }
        if (retried)
        {
            return false;
        }
        retried = true;
        calls_.pause(createRetryPause);
    }
    return false;
}

bool Plain_File::openWithRetry(int flags, std::chrono::milliseconds pause, bool retryMissingFile)
{
    // The permissions apply only when O_CREAT actually creates the file, and the process umask
    // still clears bits from them.
    SystemCallResult result = calls_.open(name_, flags, newFilePermissions);
    // When missing files are not retried, ENOENT fails at once because waiting does not make the
    // file appear.
    if (!result.ok() && (retryMissingFile || result.error != ENOENT))
    {
        calls_.pause(pause);
        result = calls_.open(name_, flags, newFilePermissions);
    }
    if (!result.ok())
    {
        return false;
    }
    descriptor_ = static_cast<int>(result.value);
    return true;
}

bool Plain_File::close()
{
    // The caches are reset even when nothing is open, so a closed object always reports unknown.
    position_ = unknown;
    size_ = unknown;
    if (descriptor_ < 0)
    {
        return true;
    }
    // The descriptor is gone even when close reports an error; calling close
    // again could close a descriptor another thread has since been given.
    const SystemCallResult result = calls_.close(descriptor_);
    descriptor_ = -1;
    return result.ok();
}

std::uint64_t Plain_File::position()
{
    // Asked lazily with SEEK_CUR. A failed query leaves unknown, so the next call asks again.
    if (position_ == unknown && descriptor_ >= 0)
    {
        const SystemCallResult result = calls_.seek(descriptor_, 0, SEEK_CUR);
        if (result.ok())
        {
            position_ = static_cast<std::uint64_t>(result.value);
        }
    }
    return position_;
}

std::uint64_t Plain_File::size()
{
    // The status call gives the size; a failure leaves unknown and is retried on the next call.
    if (size_ == unknown && descriptor_ >= 0)
    {
        FileStatus status;
        if (calls_.status(descriptor_, status).ok())
        {
            size_ = status.sizeBytes;
        }
    }
    return size_;
}

std::optional<std::size_t> Plain_File::read(void* buffer, std::size_t countBytes)
{
    if (descriptor_ < 0)
    {
        return std::nullopt;
    }
    SystemCallResult result;
    // A call interrupted by a signal (EINTR) transferred nothing, so it is simply repeated.
    do
    {
        result = calls_.read(descriptor_, buffer, countBytes);
    } while (result.error == EINTR);
    if (!result.ok())
    {
        position_ = unknown;
        return std::nullopt;
    }
    // An unknown position stays unknown rather than costing a system call here.
    if (position_ != unknown)
    {
        position_ += static_cast<std::uint64_t>(result.value);
    }
    return static_cast<std::size_t>(result.value);
}

bool Plain_File::write(const void* buffer, std::size_t countBytes)
{
    if (descriptor_ < 0)
    {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t writtenBytes = 0;
    while (writtenBytes < countBytes)
    {
        const SystemCallResult result = calls_.write(descriptor_, bytes + writtenBytes, countBytes - writtenBytes);
        if (result.error == EINTR)
        {
            continue;
        }
        // A call that writes zero bytes counts as a failure, or the loop would never end.
        if (!result.ok() || result.value == 0)
        {
            position_ = unknown;
            size_ = unknown;
            return false;
        }
        writtenBytes += static_cast<std::size_t>(result.value);
    }
    // Size 100, position 90, 20 bytes written: position becomes 110 and size grows to 110.
    if (position_ != unknown)
    {
        position_ += writtenBytes;
        if (size_ != unknown && position_ > size_)
        {
            size_ = position_;
        }
    }
    else
    {
        size_ = unknown; // the write may have extended the file
    }
    return true;
}

bool Plain_File::seek(std::uint64_t offsetBytes)
{
    // Cleared first, so a refused or failed seek leaves the position unknown.
    position_ = unknown;
    // Offsets above INT64_MAX cannot be passed to the system as a signed 64-bit value.
    if (descriptor_ < 0 || offsetBytes > static_cast<std::uint64_t>(INT64_MAX))
    {
        return false;
    }
    const SystemCallResult result = calls_.seek(descriptor_, static_cast<std::int64_t>(offsetBytes), SEEK_SET);
    if (!result.ok())
    {
        return false;
    }
    // The offset the system reports is cached, not the one requested.
    position_ = static_cast<std::uint64_t>(result.value);
    return true;
}

bool Plain_File::sync()
{
    return descriptor_ >= 0 && calls_.sync(descriptor_).ok();
}

bool Plain_File::truncate(std::uint64_t sizeBytes)
{
    // Any cached size is stale once truncated; the cached position stays valid because truncating
    // does not move it.
    size_ = unknown;
    return descriptor_ >= 0 && calls_.truncate(descriptor_, sizeBytes).ok();
}

bool Plain_File::setPermissions(unsigned permissions)
{
    return descriptor_ >= 0 && calls_.setPermissions(descriptor_, permissions).ok();
}

bool Plain_File::status(FileStatus& status)
{
    return descriptor_ >= 0 && calls_.status(descriptor_, status).ok();
}

std::u16string Plain_File::createdTime()
{
    FileStatus status;
    if (descriptor_ < 0 || !calls_.status(descriptor_, status).ok())
    {
        return {};
    }
    return localTimeText(status.created);
}

std::u16string Plain_File::modifiedTime()
{
    FileStatus status;
    if (descriptor_ < 0 || !calls_.status(descriptor_, status).ok())
    {
        return {};
    }
    return localTimeText(status.modified);
}

std::u16string Plain_File::localTimeText(const std::optional<FileTimeStamp>& stamp) const
{
    if (!stamp)
    {
        return {};
    }
    // The local time of the stamp itself, with the daylight-saving rule in force
    // at that moment.
    const std::time_t seconds = static_cast<std::time_t>(stamp->seconds);
    std::tm local = {};
    // localtime_r fails for times it cannot represent. A tm_year below -1900 is a year before 0,
    // which the unsigned year field cannot hold.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year < -1900)
    {
        return {};
    }
    CivilDateTime time;
    time.year = static_cast<std::uint64_t>(local.tm_year + 1900);
    time.month = static_cast<unsigned>(local.tm_mon + 1);
    time.day = static_cast<unsigned>(local.tm_mday);
    time.hour = static_cast<unsigned>(local.tm_hour);
    time.minute = static_cast<unsigned>(local.tm_min);
    time.second = static_cast<unsigned>(local.tm_sec);
    // Truncated, not rounded: 123,999,999 ns gives 123 ms.
    time.millisecond = stamp->nanoseconds / 1'000'000;
    return formatDateTime(time, true);
}

bool Plain_File::exists(const std::string& name, FileSystemCalls& calls)
{
    FileStatus status;
    // The path is followed through links, and a directory counts as not existing.
    return calls.pathStatus(name, status).ok() && !status.isDirectory;
}

bool Plain_File::pathStatus(const std::string& name, FileStatus& status, FileSystemCalls& calls)
{
    return calls.pathStatus(name, status).ok();
}

bool Plain_File::remove(const std::string& name, FileSystemCalls& calls)
{
    return calls.remove(name).ok();
}

bool Plain_File::rename(const std::string& from, const std::string& to, FileSystemCalls& calls)
{
    return calls.rename(from, to).ok();
}

bool Plain_File::syncFolderOf(const std::string& path, FileSystemCalls& calls)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name has an empty parent, so its folder is the current one: "out.wav" gives ".", and
    // "/data/out.wav" gives "/data".
    const std::string folder = parent.empty() ? std::string(1, '.') : parent.string();
    const SystemCallResult opened = calls.open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (!opened.ok())
    {
        return false;
    }
    const int descriptor = static_cast<int>(opened.value);
    const bool synced = calls.sync(descriptor).ok();
    // close runs even when sync failed, so the descriptor is never leaked; the result is true only
    // when both succeed.
    return calls.close(descriptor).ok() && synced;
}
