/*
 * Wraps one Windows file handle as a stream. The constructor turns the mode into access, sharing
 * and creation flags, throws a create or open error when the file cannot be had, and hands the
 * handle to the FileHandle owner that the other methods use. Read and Write report failure as zero
 * bytes, while Seek, Size and SetSize throw EStreamError naming the file.
 */
#include <windows.h>

#include "platform/win32/file_handle.h"
#include "platform/stream.h"
#include "platform/win32/wide.h"

namespace hx {

TFileStream::TFileStream(const std::u16string& fileName, FileMode mode) : fileName_(fileName) {
    DWORD access = 0;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
        // Only fmCreate uses CREATE_ALWAYS, which empties an existing file; the other modes need
        // the file to exist already.
        case FileMode::fmCreate: access = GENERIC_READ | GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
        case FileMode::fmOpenRead: access = GENERIC_READ; break;
        case FileMode::fmOpenWrite: access = GENERIC_WRITE; break;
        case FileMode::fmOpenReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    // A read-only stream lets other handles read and write the file, while every writing mode lets
    // others only read.
    const DWORD share = mode == FileMode::fmOpenRead ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    HANDLE h = CreateFileW(Wide(fileName), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (mode == FileMode::fmCreate)
            throw EFCreateError(u"Cannot create file \"" + fileName + u"\"");
        throw EFOpenError(u"Cannot open file \"" + fileName + u"\"");
    }
    handle_ = std::make_unique<FileHandle>(h);
}

TFileStream::~TFileStream() = default;

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    DWORD n = 0;
    // The count must fit a DWORD, so one call asks for at most 0x40000000 bytes: a count of
    // 0x50000000 reads at most 0x40000000, and the return value tells how many arrived.
    const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    if (!ReadFile(handle_->h, buffer, want, &n, nullptr)) return 0;
    return n;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    DWORD n = 0;
    const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    if (!WriteFile(handle_->h, buffer, want, &n, nullptr)) return 0;
    return n;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
    // Any origin other than beginning or current counts as the end; the result is the new position
    // counted from the file's start.
    const DWORD method = origin == SeekOrigin::soBeginning ? FILE_BEGIN
                         : origin == SeekOrigin::soCurrent ? FILE_CURRENT
                                                            : FILE_END;
    LARGE_INTEGER dist;
    dist.QuadPart = offset;
    LARGE_INTEGER pos;
    if (!SetFilePointerEx(handle_->h, dist, &pos, method))
        throw EStreamError(u"Seek error on \"" + fileName_ + u"\"");
    return pos.QuadPart;
}

std::int64_t TFileStream::Size() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_->h, &size)) throw EStreamError(u"Cannot read size of \"" + fileName_ + u"\"");
    return size.QuadPart;
}

void TFileStream::SetSize(std::int64_t size) {
    // The old position is restored after the end moves, but clamped: at 500 with a new size of 200
    // the stream ends up at 200. The error is thrown only after that restore.
    const std::int64_t pos = Position();
    SetPosition(size);
    const BOOL ok = SetEndOfFile(handle_->h);
    SetPosition(pos < size ? pos : size);
    if (!ok) throw EStreamError(u"Cannot set size of \"" + fileName_ + u"\"");
}

bool TFileStream::Flush() { return FlushFileBuffers(handle_->h) != 0; }

}  // namespace hx
