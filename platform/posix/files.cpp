/*
 * File checks and changes for the native build. Each function takes a Windows-style path, maps it
 * through NativePath and calls the POSIX or C function, and it returns false instead of raising
 * when anything fails.
 */
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/posix/native_path.h"

namespace hx {

namespace {
// True only for a non-empty path that stat finds with exactly this file type, so a directory never
// passes as a file.
bool StatIs(const std::u16string& path, mode_t kind) {
    struct stat st {};
    return !path.empty() && ::stat(posix::NativePath(path).c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
}  // namespace

bool FileExists(const std::u16string& path) { return StatIs(path, S_IFREG); }
bool DirectoryExists(const std::u16string& path) { return StatIs(path, S_IFDIR); }

bool RemoveFile(const std::u16string& path) {
    return FileExists(path) && ::unlink(posix::NativePath(path).c_str()) == 0;
}

bool RenameFile(const std::u16string& from, const std::u16string& to, bool replaceExisting) {
    if (!FileExists(from)) return false;
    if (!replaceExisting && (FileExists(to) || DirectoryExists(to))) return false;
    return std::rename(posix::NativePath(from).c_str(), posix::NativePath(to).c_str()) == 0;
}

bool CreateFolder(const std::u16string& path) {
    return !path.empty() && ::mkdir(posix::NativePath(path).c_str(), 0755) == 0;
}

std::u16string TempPath() {
    const char* dir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, which maps to Z:\tmp and then gets a closing
    // backslash as Z:\tmp\.
    std::u16string out = posix::WindowsPath(dir && *dir ? dir : "/tmp");
    if (out.back() != u'\\') out += u'\\';
    return out;
}

}  // namespace hx
