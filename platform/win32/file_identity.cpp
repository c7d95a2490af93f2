#include "platform/file_identity.h"

#include <windows.h>

#include "platform/stream.h"
#include "platform/win32/file_handle.h"
#include "platform/win32/wide.h"

namespace hx {

namespace {

std::optional<TFileIdentity> IdentityOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
    return TFileIdentity{info.dwVolumeSerialNumber,
                         (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

std::optional<TFileIdentity> IdentityOfOpenFile(TFileStream& file) { return IdentityOfHandle(file.handle_->h); }

std::optional<TFileIdentity> IdentityOfFile(const std::u16string& path) {
    if (path.empty()) return std::nullopt;
    // No access asked and every sharing allowed: the question never stands in anyone's way.
    // Backup semantics let a folder be opened too.
    HANDLE h = CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto identity = IdentityOfHandle(h);
    CloseHandle(h);
    return identity;
}

}  // namespace hx
