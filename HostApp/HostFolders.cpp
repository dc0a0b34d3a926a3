/*
 * Joins path elements, builds the default and settings folder paths, creates folder chains level
 * by level, and probes whether a folder takes new files. The probe prefers an unnamed O_TMPFILE
 * file and otherwise creates a uniquely named file and removes it. A probe that cannot be removed
 * is reported on standard error once per folder, through a mutex-guarded set. Probe files are
 * created through HostFileCalls so that tests can make creation fail.
 */
#include "HostFolders.h"

#include "HostProductNames.h"
#include "ShellFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <system_error>

namespace {

bool isFolder(const std::string& path)
{
    struct stat status{};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The errors by which open(O_TMPFILE) says the system or the file system has no unnamed files.
bool unnamedFilesUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Says once per folder, on standard error, that a probe file could not be removed and stays.
void reportProbeKept(const std::string& folder, const std::string& probe, int error)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (!told.insert(folder).second)
        return;
    std::cerr << "MivoHost: the write test file " << probe << " cannot be removed ("
              << std::generic_category().message(error) << ") and stays in " << folder
              << "; further tests of this folder may leave more\n";
}

} // namespace

void appendPathElement(std::string& path, const std::string& element)
{
    const std::size_t start = element.find_first_not_of('/');
    if (start == std::string::npos)
    {
        if (path.empty())
            path = element;
        return;
    }
    // An empty path takes element whole, leading slashes included, so an absolute element stays
    // absolute.
    if (path.empty())
    {
        path = element;
        return;
    }
    // Example: path "a//" and element "/b" give start 1, path trimmed to "a", then "a/b". Path "/"
    // is kept whole by the size check, giving "/b".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.back() != '/')
        path.push_back('/');
    path.append(element, start);
}

void appendMakerFolder(std::string& path)
{
    appendPathElement(path, kMakerName);
}

std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::error_code error;
    std::filesystem::path completed = std::filesystem::absolute(path, error);
    return error ? path : completed.string();
}

std::string defaultFolder(const std::string& name)
{
    std::string folder = documentsFolder();
    appendMakerFolder(folder);
    appendPathElement(folder, kDocumentsFolderName);
    appendPathElement(folder, name);
    return folder;
}

std::string settingsFolder()
{
    std::string folder = commonDocumentsFolder();
    appendMakerFolder(folder);
    appendPathElement(folder, kSettingsFolderName);
    return folder;
}

bool createFolder(const std::string& path, bool ownerOnly)
{
    if (path.empty())
        return false;
    const mode_t mode = ownerOnly ? S_IRWXU : (S_IRWXU | S_IRWXG | S_IRWXO);
    // Each level in turn, so that every folder this call creates gets the mode (the umask may
    // only take bits away).
    std::size_t end = path.find_first_not_of('/');
    while (end != std::string::npos)
    {
        // Example: "/a//b" tries mkdir on "/a", skips the repeated slash, then tries "/a//b". A
        // failed mkdir is accepted only when that level is already a folder.
        end = path.find('/', end);
        const std::string level = path.substr(0, end);
        if (::mkdir(level.c_str(), mode) != 0 && !isFolder(level))
            return false;
        if (end != std::string::npos)
            end = path.find_first_not_of('/', end);
    }
    return isFolder(path);
}

int probeFolderWritable(const std::string& folder, const HostFileCalls& calls, int* error)
{
    if (error != nullptr)
        *error = 0;
    if (folder.empty() || !isFolder(folder))
        return kFolderMissing;
    const auto notWritable = [error](int cause) {
        if (error != nullptr)
            *error = cause;
        return kFolderNotWritable;
    };
    // A file without a name leaves nothing behind, even in a folder that lets files be created
    // but not removed.
    if (const int fd = calls.createUnnamedFile ? calls.createUnnamedFile(folder.c_str()) : -1; fd >= 0)
    {
        ::close(fd);
        return kFolderWritable;
    }
    // EOPNOTSUPP, EISDIR and EINVAL fall through to the named probe; any other error, such as
    // EACCES, is the answer.
    if (calls.createUnnamedFile && !unnamedFilesUnsupported(errno))
        return notWritable(errno);
    std::string probe = folder;
    appendPathElement(probe, ".mivo-write-probe-XXXXXX");
    // mkostemp rewrites the six X's in probe's own buffer, so probe then holds the real name that
    // removeFile receives.
    const int fd = calls.createUniqueFile(probe.data());
    if (fd < 0)
        return notWritable(errno);
    ::close(fd);
    if (calls.removeFile(probe.c_str()) != 0)
        reportProbeKept(folder, probe, errno);
    return kFolderWritable;
}
