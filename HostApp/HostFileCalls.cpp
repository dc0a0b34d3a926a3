#include "HostFileCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

HostFileCalls::HostFileCalls()
    : createUniqueFile([](char* pathTemplate) { return ::mkostemp(pathTemplate, O_CLOEXEC); }),
      openFile([](const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }),
      writeFile([](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); }),
      renameFile([](const char* from, const char* to) { return std::rename(from, to); })
{
}

const HostFileCalls& systemFileCalls()
{
    static const HostFileCalls calls;
    return calls;
}
