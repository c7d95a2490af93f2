#include "platform/fileinfo.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace hx {

std::int64_t QueryFileSize(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::uint32_t StampFileFromDosTime(const std::u16string& path, std::uint32_t dosDateTime) {
    FILETIME local{}, utc{};
    if (!DosDateTimeToFileTime(static_cast<WORD>(dosDateTime >> 16), static_cast<WORD>(dosDateTime),
                               &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return ERROR_INVALID_PARAMETER;
    HANDLE h = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    const DWORD rc = SetFileTime(h, nullptr, nullptr, &utc) ? 0 : GetLastError();
    CloseHandle(h);
    return rc;
}

std::uint32_t ApplyFileAttributes(const std::u16string& path, std::uint32_t attributes) {
    return SetFileAttributesW(Wide(path), attributes ? attributes : FILE_ATTRIBUTE_NORMAL)
               ? 0
               : GetLastError();
}

std::uint32_t MakeFolder(const std::u16string& path) {
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    return CreateDirectoryW(Wide(path), nullptr) ? 0 : GetLastError();
}

bool IsOnRemovableDrive(const std::u16string& path) {
    const DWORD n = GetFullPathNameW(Wide(path), 0, nullptr, nullptr);
    if (n == 0) return false;
    std::u16string full(n, u'\0');
    const DWORD m = GetFullPathNameW(Wide(path), n, Wide(full), nullptr);
    if (m == 0 || m >= n) return false;
    full.resize(m);
    const auto colon = full.find(u':');
    if (colon == std::u16string::npos) return false;
    const std::u16string drive = full.substr(0, colon + 1);
    return GetDriveTypeW(Wide(drive)) == DRIVE_REMOVABLE;
}

std::u16string CreateTempFile(const std::u16string& folder, const std::u16string& prefix) {
    std::u16string buf(MAX_PATH + 1, u'\0');
    if (GetTempFileNameW(Wide(folder), Wide(prefix), 0, Wide(buf)) == 0) return {};
    buf.resize(buf.find(u'\0'));
    return buf;
}

bool CopyFileTo(const std::u16string& source, const std::u16string& target, bool failIfExists) {
    return CopyFileW(Wide(source), Wide(target), failIfExists) != 0;
}

std::uint32_t LastSystemError() { return GetLastError(); }

}  // namespace hx
