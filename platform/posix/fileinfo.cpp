#include "platform/fileinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

#include "platform/files.h"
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

std::uint32_t StampFileFromDosTime(const std::u16string& path, std::uint32_t dosDateTime) {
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
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return 87;
    const std::string native = posix::NativePath(path);
    const int fd = ::open(native.c_str(), O_WRONLY);
    if (fd < 0) return CodeOf(errno);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
    const std::uint32_t rc = ::futimens(fd, times) == 0 ? 0 : CodeOf(errno);
    ::close(fd);
    return rc;
}

std::uint32_t ApplyFileAttributes(const std::u16string& path, std::uint32_t attributes) {
    const std::string native = posix::NativePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) return CodeOf(errno);
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & 0x01) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    return ::chmod(native.c_str(), mode) == 0 ? 0 : CodeOf(errno);
}

std::uint32_t MakeFolder(const std::u16string& path) {
    if (path.empty()) return 3;
    return ::mkdir(posix::NativePath(path).c_str(), 0777) == 0 ? 0 : CodeOf(errno);
}

// Local disks only: the native build serves tests, where nothing is removable.
bool IsOnRemovableDrive(const std::u16string&) { return false; }

std::u16string CreateTempFile(const std::u16string& folder, const std::u16string& prefix) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string base = folder;
    if (!base.empty() && base.back() != u'\\') base += u'\\';
    std::random_device rd;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned n = (rd() & 0xFFFF) | 1;
        std::u16string digits;
        for (; n; n >>= 4) digits.insert(digits.begin(), kHex[n & 15]);
        const std::u16string name = base + prefix + digits + u".TMP";
        const int fd = ::open(posix::NativePath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return {};
    }
    return {};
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
