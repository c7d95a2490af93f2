// Test helper: a Windows-style path of ours as the standard library of this build takes it, for
// the file work that tests do around the code under test.
#pragma once

#include <filesystem>
#include <string>

#ifndef _WIN32
#include "platform/posix/native_path.h"
#endif

namespace hx::test {

inline std::filesystem::path StdPath(const std::u16string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
    return posix::NativePath(path);
#endif
}

}  // namespace hx::test
