// Paths and file helpers shared by the archive reader's tests. Tests address files the way the
// reader does, with Windows-style paths; the native build maps Z: to the root as wine does.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/stream.h"
#include "platform/tests/std_path.h"
#include "platform/text.h"
#include "plugins/boxspill/archive/BxUtils.h"

namespace hx::test {

// A POSIX path as the Windows form that wine (and our native layer) accepts.
inline std::u16string WinPath(const std::string& posix) {
    std::u16string p = FromUtf8(posix);
    for (char16_t& c : p)
        if (c == u'/') c = u'\\';
    return p.starts_with(u"\\") ? u"Z:" + p : p;
}

inline std::string BinaryDir() {
    const char* dir = std::getenv("HX_BINARY_DIR");
    return dir ? dir : ".";
}

inline std::u16string Fixture(const std::string& name) {
    return WinPath(BinaryDir() + "/plugins/boxspill/archive/fixtures/" + name);
}

// A new, empty folder of its own for one test, in the test program's temporary folder (each test
// run has one of its own, emptied before it starts).
inline std::u16string FreshDir(const std::string& name) {
    static std::atomic<int> counter{0};
    const std::u16string dir = TempPath() + FromUtf8(name + "-" + std::to_string(counter++));
    std::filesystem::remove_all(StdPath(dir));
    BxMakeFolderPath(dir);
    return dir;
}

inline bool IsWritable(const std::u16string& path) {
    using std::filesystem::perms;
    return (std::filesystem::status(StdPath(path)).permissions() & perms::owner_write) != perms::none;
}

// The file's last-write time against the local calendar time that a DOS stamp names.
inline long long LastWriteSeconds(const std::u16string& path) {
    const auto stamp = std::filesystem::last_write_time(StdPath(path));
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(stamp).time_since_epoch())
        .count();
}
inline long long LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local));
}

inline std::string ReadAll(const std::u16string& path) {
    TFileStream f(path, FileMode::fmOpenRead);
    std::string data(static_cast<std::size_t>(f.Size()), '\0');
    if (!data.empty()) f.ReadBuffer(data.data(), data.size());
    return data;
}

inline void WriteAll(const std::u16string& path, const std::string& data) {
    TFileStream f(path, FileMode::fmCreate);
    if (!data.empty()) f.WriteBuffer(data.data(), data.size());
}

}  // namespace hx::test
