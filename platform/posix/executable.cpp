#include <filesystem>
#include <system_error>

#include "platform/executable.h"
#include "platform/text.h"

namespace hx {

// Seen as wine shows it: drive Z: is the root, slashes become backslashes.
std::u16string ExecutableFileName() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::u16string path = u"Z:" + FromUtf8(exe.string());
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
    return path;
}

}  // namespace hx
