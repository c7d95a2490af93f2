// The handle behind a TFileStream, for the platform's own functions that work on open files.
#pragma once

#include <windows.h>

namespace hx {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h(h) {}
    ~FileHandle() { CloseHandle(h); }
    HANDLE h;
};

}  // namespace hx
