/*
 * Implements TFileStream on a POSIX descriptor: the constructor turns the FileMode into open flags
 * and keeps the descriptor in a FileHandle that closes it, and the other methods call read, write,
 * lseek, fstat, ftruncate and fsync on it. An open that fails raises EFCreateError for fmCreate
 * and EFOpenError otherwise; seek, size and resize failures raise EStreamError.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/file_handle.h"
#include "platform/posix/native_path.h"
#include "platform/stream.h"

namespace hx {

TFileStream::TFileStream(const std::u16string& fileName, FileMode mode) : fileName_(fileName) {
    const std::string path = posix::NativePath(fileName);
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    int flags = O_CLOEXEC;
    switch (mode) {
        case FileMode::fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case FileMode::fmOpenRead: flags |= O_RDONLY; break;
        case FileMode::fmOpenWrite: flags |= O_WRONLY; break;
        case FileMode::fmOpenReadWrite: flags |= O_RDWR; break;
    }
    // The mode 0644 matters only when fmCreate makes a new file, and the umask can narrow it.
    const int fd = ::open(path.c_str(), flags, 0644);
    struct stat st {};
    // Only a read-only open succeeds on a folder; the others fail with EISDIR by themselves.
    if (fd >= 0 && mode == FileMode::fmOpenRead && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        // errno names the failure as it would after a failed open in the other modes.
        errno = EISDIR;
    } else if (fd >= 0) {
        handle_ = std::make_unique<FileHandle>(fd);
        return;
    }
    if (mode == FileMode::fmCreate)
        throw EFCreateError(u"Cannot create file \"" + fileName + u"\"");
    throw EFOpenError(u"Cannot open file \"" + fileName + u"\"");
}

TFileStream::~TFileStream() {
    // The descriptor is closed before a temporary file is unlinked.
    handle_.reset();
    if (deleteOnClose_) ::unlink(posix::NativePath(fileName_).c_str());
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(handle_->fd, buffer, count);
        if (n >= 0) return static_cast<std::size_t>(n);
        // A call cut short by a signal is repeated; any other error reads as 0 bytes, like the end
        // of the file.
        if (errno != EINTR) return 0;
    }
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::write(handle_->fd, buffer, count);
        if (n >= 0) return static_cast<std::size_t>(n);
        // As in Read, an interrupted write is repeated and a failed one reports 0 bytes written.
        if (errno != EINTR) return 0;
    }
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::soBeginning ? SEEK_SET
                       : origin == SeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    // lseek may place the position past the end; only a negative result is a failure.
    const off_t pos = ::lseek(handle_->fd, static_cast<off_t>(offset), whence);
    if (pos < 0) throw EStreamError(u"Seek error on \"" + fileName_ + u"\"");
    return pos;
}

std::int64_t TFileStream::Size() {
    struct stat st {};
    if (::fstat(handle_->fd, &st) != 0) throw EStreamError(u"Cannot read size of \"" + fileName_ + u"\"");
    return st.st_size;
}

void TFileStream::SetSize(std::int64_t size) {
    if (::ftruncate(handle_->fd, static_cast<off_t>(size)) != 0)
        throw EStreamError(u"Cannot set size of \"" + fileName_ + u"\"");
    // As on Windows, a position past the new end moves back to it.
    if (Position() > size) SetPosition(size);
}

// False when fsync cannot write the file's data out to the device.
bool TFileStream::Flush() { return ::fsync(handle_->fd) == 0; }

}  // namespace hx
