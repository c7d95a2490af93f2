#include "platform/fileinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/files.h"
#include "platform/posix/file_handle.h"
#include "platform/posix/native_path.h"
#include "platform/stream.h"

namespace hx {

namespace {

// errno onto the Windows codes that callers report.
std::uint32_t CodeOf(int err) {
    switch (err) {
        case 0: return 0;
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EACCES:
        case EPERM:
        case EROFS: return 5;
        case EEXIST: return 183;
        case ENOSPC: return 112;
        case EINVAL: return 87;
        default: return 31;
    }
}

}  // namespace

std::int64_t QueryFileSize(const std::u16string& path) {
    struct stat st {};
    if (path.empty() || ::stat(posix::NativePath(path).c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
}

namespace {

// The moment of a local DOS date-time; ERROR_INVALID_PARAMETER when it names none.
std::uint32_t DosToUnixTime(std::uint32_t dosDateTime, std::time_t& t) {
    const std::uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
    std::tm tm{};
    tm.tm_year = static_cast<int>((date >> 9) + 80);
    tm.tm_mon = static_cast<int>(((date >> 5) & 15)) - 1;
    tm.tm_mday = static_cast<int>(date & 31);
    tm.tm_hour = static_cast<int>(time >> 11);
    tm.tm_min = static_cast<int>((time >> 5) & 63);
    tm.tm_sec = static_cast<int>((time & 31) * 2);
    tm.tm_isdst = -1;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59)
        return 87;
    t = std::mktime(&tm);
    return t == static_cast<std::time_t>(-1) ? 87 : 0;
}

std::uint32_t SetModifiedTime(int fd, std::time_t t) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
    return ::futimens(fd, times) == 0 ? 0 : CodeOf(errno);
}

// The mode with the owner's write bit as the read-only attribute asks.
mode_t ModeWithAttributes(mode_t mode, std::uint32_t attributes) {
    mode &= 07777;
    return (attributes & 0x01) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
}

}  // namespace

std::uint32_t StampFileFromDosTime(const std::u16string& path, std::uint32_t dosDateTime) {
    std::time_t t = 0;
    if (const std::uint32_t rc = DosToUnixTime(dosDateTime, t)) return rc;
    const int fd = ::open(posix::NativePath(path).c_str(), O_WRONLY);
    if (fd < 0) return CodeOf(errno);
    const std::uint32_t rc = SetModifiedTime(fd, t);
    ::close(fd);
    return rc;
}

std::uint32_t ApplyFileAttributes(const std::u16string& path, std::uint32_t attributes) {
    const std::string native = posix::NativePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) return CodeOf(errno);
    return ::chmod(native.c_str(), ModeWithAttributes(st.st_mode, attributes)) == 0 ? 0 : CodeOf(errno);
}

std::uint32_t StampOpenFile(TFileStream& file, std::uint32_t dosDateTime, std::uint32_t attributes) {
    const int fd = file.handle_->fd;
    std::uint32_t rc = 0;
    if (dosDateTime != 0) {
        std::time_t t = 0;
        rc = DosToUnixTime(dosDateTime, t);
        if (rc == 0) rc = SetModifiedTime(fd, t);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return rc ? rc : CodeOf(errno);
    const mode_t mode = ModeWithAttributes(st.st_mode, attributes);
    if (mode != (st.st_mode & 07777) && ::fchmod(fd, mode) != 0 && rc == 0) rc = CodeOf(errno);
    return rc;
}

std::uint32_t MakeFolder(const std::u16string& path) {
    if (path.empty()) return 3;
    return ::mkdir(posix::NativePath(path).c_str(), 0777) == 0 ? 0 : CodeOf(errno);
}

// Local disks only: the native build serves tests, where nothing is removable.
bool IsOnRemovableDrive(const std::u16string&) { return false; }

namespace {

// Opens a new temporary file at the first free name, trying the names in order: the native build
// serves tests and fuzzing, where a name drawn by chance would let two runs of the same input take
// different paths. -1 when no name is free or the folder fails.
int CreateTemporary(const std::u16string& folder, const std::u16string& prefix, int flags, mode_t mode,
                    std::u16string& name) {
    // TemporaryFileName sets the lowest bit: the odd numbers give each of its names once.
    for (unsigned number = 1; number <= 0xFFFF; number += 2) {
        name = TemporaryFileName(folder, prefix, number);
        const int fd = ::open(posix::NativePath(name).c_str(), flags | O_CREAT | O_EXCL, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::u16string CreateTempFile(const std::u16string& folder, const std::u16string& prefix) {
    std::u16string name;
    const int fd = CreateTemporary(folder, prefix, O_WRONLY, 0666, name);
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

TFileStream::TFileStream(const TNewTemporaryFile& temporary) : deleteOnClose_(true) {
    const int fd = CreateTemporary(temporary.Folder, temporary.Prefix, O_RDWR | O_CLOEXEC, 0600, fileName_);
    if (fd < 0) throw EFCreateError(u"Cannot create a temporary file in \"" + temporary.Folder + u"\"");
    handle_ = std::make_unique<FileHandle>(fd);
}

bool CopyFileTo(const std::u16string& source, const std::u16string& target, bool failIfExists) {
    if (!FileExists(source) || (failIfExists && (FileExists(target) || DirectoryExists(target))))
        return false;
    try {
        TFileStream in(source, FileMode::fmOpenRead);
        TFileStream out(target, FileMode::fmCreate);
        if (in.Size() > 0) out.CopyFrom(in, 0);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

std::uint32_t LastSystemError() { return CodeOf(errno); }

}  // namespace hx
