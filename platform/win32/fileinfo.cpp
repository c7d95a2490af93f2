/*
 * Reads and changes file metadata, creates folders, temporary files and copies. Most functions
 * return a Windows error code, 0 meaning success, instead of throwing. The DOS time helpers turn a
 * packed local time into UTC before any file is opened, so a time that does not convert never
 * touches the file. The temporary-file stream constructor retries random names and throws when
 * none can be created.
 */
#include "platform/fileinfo.h"

#include <windows.h>

#include <random>

#include "platform/files.h"
#include "platform/stream.h"
#include "platform/win32/file_handle.h"
#include "platform/win32/wide.h"

namespace hx {

std::int64_t QueryFileSize(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // An empty path or a failed query gives -1, and a folder gives 0.
    if (path.empty() || !GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    // The two 32-bit halves join into one size: high 1 and low 5 give 4294967301.
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {

// The UTC moment of a local DOS date-time; ERROR_INVALID_PARAMETER when it names none.
DWORD DosToUtc(std::uint32_t dosDateTime, FILETIME& utc) {
    FILETIME local{};
    // The high 16 bits are passed as the date and the low 16 bits as the time.
    if (!DosDateTimeToFileTime(static_cast<WORD>(dosDateTime >> 16), static_cast<WORD>(dosDateTime), &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return ERROR_INVALID_PARAMETER;
    return 0;
}

// Zero is sent as FILE_ATTRIBUTE_NORMAL; any other value passes unchanged.
DWORD AttributesToSet(std::uint32_t attributes) { return attributes ? attributes : FILE_ATTRIBUTE_NORMAL; }

}  // namespace

std::uint32_t StampFileFromDosTime(const std::u16string& path, std::uint32_t dosDateTime) {
    FILETIME utc{};
    if (const DWORD rc = DosToUtc(dosDateTime, utc)) return rc;
    HANDLE h = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    // Only the last-write time is set, because the null creation and access times stay as they
    // are. The handle is closed whether or not this succeeds.
    const DWORD rc = SetFileTime(h, nullptr, nullptr, &utc) ? 0 : GetLastError();
    CloseHandle(h);
    return rc;
}

std::uint32_t ApplyFileAttributes(const std::u16string& path, std::uint32_t attributes) {
    return SetFileAttributesW(Wide(path), AttributesToSet(attributes)) ? 0 : GetLastError();
}

// One call sets both: the time and attributes that are asked for cost one system call together.
std::uint32_t StampOpenFile(TFileStream& file, std::uint32_t dosDateTime, std::uint32_t attributes) {
    FILE_BASIC_INFO info{};  // zero times stay as they are
    FILETIME utc{};
    // A zero dosDateTime leaves the time alone. A time that does not convert also leaves
    // LastWriteTime zero, the attributes are still applied, and its ERROR_INVALID_PARAMETER is
    // returned in place of any error from the system call.
    const DWORD rc = dosDateTime != 0 ? DosToUtc(dosDateTime, utc) : 0;
    if (dosDateTime != 0 && rc == 0) {
        info.LastWriteTime.LowPart = utc.dwLowDateTime;
        info.LastWriteTime.HighPart = static_cast<LONG>(utc.dwHighDateTime);
    }
    info.FileAttributes = AttributesToSet(attributes);
    if (!SetFileInformationByHandle(file.handle_->h, FileBasicInfo, &info, sizeof info) && rc == 0)
        return GetLastError();
    return rc;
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
    // The first call gives the size with its terminator and the second the length without it, so a
    // second result that is not below n means the path did not fit.
    if (m == 0 || m >= n) return false;
    full.resize(m);
    // The drive is the text up to and including the first colon, so C:\data\a.txt gives C:. A full
    // path with no colon gives false.
    const auto colon = full.find(u':');
    if (colon == std::u16string::npos) return false;
    const std::u16string drive = full.substr(0, colon + 1);
    return GetDriveTypeW(Wide(drive)) == DRIVE_REMOVABLE;
}

std::u16string CreateTempFile(const std::u16string& folder, const std::u16string& prefix) {
    std::u16string buf(MAX_PATH + 1, u'\0');
    // With 0 as the unique number the system picks the name and creates the empty file. The buffer
    // is then cut at its first null.
    if (GetTempFileNameW(Wide(folder), Wide(prefix), 0, Wide(buf)) == 0) return {};
    buf.resize(buf.find(u'\0'));
    return buf;
}

bool CopyFileTo(const std::u16string& source, const std::u16string& target, bool failIfExists) {
    return CopyFileW(Wide(source), Wide(target), failIfExists) != 0;
}

TFileStream::TFileStream(const TNewTemporaryFile& temporary) : deleteOnClose_(true) {
    std::random_device rd;
    // Each attempt makes a fresh random name and opens it with CREATE_NEW. Only a name clash leads
    // to another try; any other error stops at once, and 1000 clashes also end in EFCreateError.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fileName_ = TemporaryFileName(temporary.Folder, temporary.Prefix, rd());
        // The system deletes it when the handle closes, whatever ends the program.
        HANDLE h = CreateFileW(Wide(fileName_), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = std::make_unique<FileHandle>(h);
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    throw EFCreateError(u"Cannot create a temporary file in \"" + temporary.Folder + u"\"");
}

std::uint32_t LastSystemError() { return GetLastError(); }

}  // namespace hx
