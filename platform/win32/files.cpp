/*
 * Answers whether a path is a file or a folder, removes, renames and creates by path, and finds
 * the temporary folder. An empty path is never passed to the system: it is neither a file nor a
 * folder, and removing or creating it gives false.
 */
#include "platform/files.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace hx {

namespace {
DWORD Attributes(const std::u16string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(path));
}
}  // namespace

bool FileExists(const std::u16string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::u16string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::u16string& path) { return !path.empty() && DeleteFileW(Wide(path)); }

bool RenameFile(const std::u16string& from, const std::u16string& to, bool replaceExisting) {
    return MoveFileExW(Wide(from), Wide(to), replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool CreateFolder(const std::u16string& path) {
    return !path.empty() && CreateDirectoryW(Wide(path), nullptr);
}

std::u16string TempPath() {
    // Ask for the size first: the path may be longer than any fixed buffer.
    std::u16string buf(MAX_PATH + 1, u'\0');
    for (;;) {
        const DWORD n = GetTempPathW(static_cast<DWORD>(buf.size()), Wide(buf));
        if (n == 0) return {};
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        // n is now the size needed with the terminator. A 300-character path first returns 301,
        // the buffer grows to 302, and the retry returns 300.
        buf.assign(n + 1, u'\0');
    }
    // A non-empty result ends in a backslash, so a file name can be appended directly.
    if (buf.empty() || buf.back() != u'\\') buf += u'\\';
    return buf;
}

}  // namespace hx
