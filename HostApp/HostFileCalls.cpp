#include "HostFileCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

HostFileCalls::HostFileCalls()
    : createUniqueFile([](char* pathTemplate) { return ::mkostemp(pathTemplate, O_CLOEXEC); }),
      openFile([](const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }),
      createNewFile([](const char* path, mode_t mode) {
          return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      }),
      writeFile([](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); }),
      renameFile([](const char* from, const char* to) { return std::rename(from, to); }),
      fileStatus([](const char* path, struct stat* status) { return ::stat(path, status); }),
      volumeStatus([](const char* path, struct statvfs* status) { return ::statvfs(path, status); })
{
}

const HostFileCalls& systemFileCalls()
{
    static const HostFileCalls calls;
    return calls;
}
