// Test helper: a Windows-style path of ours as the standard library of this build takes it, for
// the file work that tests do around the code under test.
#pragma once

#include <filesystem>
#include <string>

#include "platform/text.h"

namespace hx::test {

inline std::filesystem::path StdPath(const std::u16string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
    std::string p = ToUtf8(path.starts_with(u"Z:") ? path.substr(2) : path);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
#endif
}

}  // namespace hx::test
