// The descriptor behind a TFileStream, for the platform's own functions that work on open files.
#pragma once

#include <unistd.h>

namespace hx {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd(fd) {}
    ~FileHandle() { ::close(fd); }
    int fd;
};

}  // namespace hx
