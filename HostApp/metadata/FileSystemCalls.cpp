/*
 * Keeps one process-wide pointer to the installed calls, read with acquire ordering; a null
 * pointer means the POSIX calls.
 */
#include "FileSystemCalls.h"

#include "PosixFileSystemCalls.h"

#include <atomic>

namespace
{
std::atomic<FileSystemCalls*> installedCalls{nullptr};
} // namespace

FileSystemCalls& FileSystemCalls::posix()
{
    static PosixFileSystemCalls calls;
    return calls;
}

FileSystemCalls& FileSystemCalls::current()
{
    FileSystemCalls* calls = installedCalls.load(std::memory_order_acquire);
    return calls != nullptr ? *calls : posix();
}

FileSystemCalls* FileSystemCalls::exchangeCurrent(FileSystemCalls* calls)
{
    return installedCalls.exchange(calls, std::memory_order_acq_rel);
}

// Each scope saves the pointer it replaced and puts it back when destroyed, so scopes must end in
// the reverse order they began.
ScopedFileSystemCalls::ScopedFileSystemCalls(FileSystemCalls& calls)
    : previous_(FileSystemCalls::exchangeCurrent(&calls))
{
}

ScopedFileSystemCalls::~ScopedFileSystemCalls()
{
    FileSystemCalls::exchangeCurrent(previous_);
}
