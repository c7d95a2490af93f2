#include <filesystem>
#include <system_error>

#include "platform/executable.h"
#include "platform/posix/native_path.h"

namespace hx {

// Seen as wine shows it: drive Z: is the root, slashes become backslashes.
std::u16string ExecutableFileName() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return posix::WindowsPath(exe.string());
}

}  // namespace hx
