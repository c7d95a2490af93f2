/*
 * Gives the POSIX identity of a file as the stat device and inode pair, read either through an
 * open stream's descriptor or from a path. A failed fstat or stat, or an empty path, gives no
 * identity, and the caller compares the pairs.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include "platform/posix/file_handle.h"
#include "platform/posix/native_path.h"
#include "platform/stream.h"

namespace hx {

namespace {

TFileIdentity IdentityOfStat(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<TFileIdentity> IdentityOfOpenFile(TFileStream& file) {
    struct stat st {};
    if (::fstat(file.handle_->fd, &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

// Links are followed, as opening the path for writing would follow them.
std::optional<TFileIdentity> IdentityOfFile(const std::u16string& path) {
    struct stat st {};
    if (path.empty() || ::stat(posix::NativePath(path).c_str(), &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

}  // namespace hx
