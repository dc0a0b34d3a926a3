#pragma once

#include "FileSystemCalls.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The metadata engine's handle on one file: the input file of a chunk tree, the
// temporary or re-opened output file of the writer. It remembers the name,
// caches the position and size so that repeated queries cost no system call,
// and tries a failed open or create once more after a pause.
//
// Names are path bytes handed to the system unchanged, so a name that is not
// valid UTF-8 still reaches its file.
//
// All system calls and pauses go through the FileSystemCalls given at
// construction (FileSystemCalls::current() by default). Nothing throws. One
// object belongs to one thread at a time; the destructor closes the file.
class Plain_File
{
public:
    // Position or size that is not known.
    static constexpr std::uint64_t unknown = ~std::uint64_t{0};
    // The random characters createUnique adds to its prefix.
    static constexpr std::size_t uniqueSuffixCharacters = 6;

    // Modes of open.
    static constexpr int readMode = 0;      // read; others may read and write
    static constexpr int writeMode = 1;     // write; created when missing, never truncated
    static constexpr int readWriteMode = 2; // read and write an existing file only
    static constexpr int writeMode3 = 3;    // the same as writeMode

    explicit Plain_File(FileSystemCalls& calls = FileSystemCalls::current());
    ~Plain_File();

    Plain_File(const Plain_File&) = delete;
    Plain_File& operator=(const Plain_File&) = delete;

    // Closes the current file, takes the name and opens it in mode 0 to 3 (any
    // other mode fails without a system call). A failure other than a missing
    // file (ENOENT) is tried once more after 1000 ms: a file that another
    // program is still finishing with is usually free again by then. Mode 2
    // never creates the file, so a file that vanished is not silently replaced
    // by an empty one. Returns whether the file is open.
    bool open(const std::string& name, int mode);

    // Closes the current file, takes the name and creates it for writing:
    // create-new (fails when the file exists) when replace is false,
    // create-always (an existing file is emptied) when true. A failure is tried
    // once more after 3000 ms. Returns whether the file is open.
    bool create(const std::string& name, bool replace);

    // Closes the current file and creates a new one for writing, readable and
    // writable by its owner only, named prefix followed by six random letters
    // and digits. A name already taken is never opened: another is tried (up to
    // 100). Any other failure is tried once more after 3000 ms, as create does.
    // Returns whether a file was created; name() is then its name.
    bool createUnique(const std::string& prefix);

    // Closes the file; position and size become unknown. Returns false when the
    // system reports an error on closing (data written may be lost); true also
    // when no file was open.
    bool close();

    bool isOpen() const { return descriptor_ >= 0; }
    const std::string& name() const { return name_; }

    // The current position in bytes: the cached one, or the system's, which is
    // then cached. unknown without an open file or when the system cannot tell.
    std::uint64_t position();

    // The size in bytes: the cached one, or the system's, which is then cached.
    // unknown without an open file or when the query fails.
    std::uint64_t size();

    // Reads up to countBytes at the current position with one system call (an
    // interrupted call is repeated). Returns the count read, 0 at the end of the
    // file, or nothing on failure. A known position moves by the count without
    // asking the system; after a failure it is unknown.
    std::optional<std::size_t> read(void* buffer, std::size_t countBytes);

    // Writes all countBytes at the current position (as many calls as the
    // system needs). Returns false when any call fails or writes nothing; the
    // position and size are then unknown.
    bool write(const void* buffer, std::size_t countBytes);

    // Moves to an absolute position in bytes. Returns whether the system moved.
    bool seek(std::uint64_t offsetBytes);

    // Hands written data to the storage device (fsync). Returns whether it succeeded.
    bool sync();

    // Cuts or extends the file to sizeBytes; the position stays where it was.
    // Returns whether the system did it.
    bool truncate(std::uint64_t sizeBytes);

    // Sets the permission bits (07777) of the open file. Returns whether it succeeded.
    bool setPermissions(unsigned permissions);

    // The status of the open file (size, identity, permissions, times). Returns
    // false without an open file or when the system cannot tell.
    bool status(FileStatus& status);

    // The birth time and the last-write time of the open file in local time, as
    // "YYYY-MM-DD HH:MM:SS.mmm"; empty without an open file, when the system
    // cannot tell, or (birth time) when the file system keeps none.
    std::u16string createdTime();
    std::u16string modifiedTime();

    // Whether name is something other than a directory, without opening it.
    // '*' and '?' are ordinary characters of Linux file names.
    static bool exists(const std::string& name, FileSystemCalls& calls = FileSystemCalls::current());

    // The status of the file name (symbolic links followed), without opening it.
    // Returns whether the system could tell.
    static bool pathStatus(const std::string& name, FileStatus& status,
                           FileSystemCalls& calls = FileSystemCalls::current());

    // Deletes the file name. Returns whether the system removed it.
    static bool remove(const std::string& name, FileSystemCalls& calls = FileSystemCalls::current());

    // Renames from to to, replacing to when it exists. Returns whether it succeeded.
    static bool rename(const std::string& from, const std::string& to,
                       FileSystemCalls& calls = FileSystemCalls::current());

    // Hands the folder entries of path's folder to the storage device, so that
    // a rename or a new file in it survives a power failure. Returns whether it
    // succeeded.
    static bool syncFolderOf(const std::string& path, FileSystemCalls& calls = FileSystemCalls::current());

private:
    // Opens with the given flags; on failure pauses and tries once more unless
    // the error is one that waiting cannot cure.
    bool openWithRetry(int flags, std::chrono::milliseconds pause, bool retryMissingFile);
    std::u16string localTimeText(const std::optional<FileTimeStamp>& stamp) const;

    FileSystemCalls& calls_;
    std::string name_;
    std::uint64_t position_ = unknown; // cached read/write position in bytes
    std::uint64_t size_ = unknown;     // cached file size in bytes
    int descriptor_ = -1;              // -1 when closed
};
