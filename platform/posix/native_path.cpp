/*
 * Converts between Z:-drive Windows-style paths and native ones. NativePath drops a Z: or z:
 * prefix and turns backslashes into slashes, and WindowsPath adds Z: and does the reverse.
 */
#include "platform/posix/native_path.h"

#include "platform/text.h"

namespace hx::posix {

std::string NativePath(std::u16string_view windowsPath) {
    std::u16string_view p = windowsPath;
    if (p.size() >= 2 && p[1] == u':' && (p[0] == u'Z' || p[0] == u'z')) p.remove_prefix(2);
    std::string out = ToUtf8(p);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::u16string WindowsPath(std::string_view nativePath) {
    std::u16string out = u"Z:" + FromUtf8(nativePath);
    for (char16_t& c : out)
        if (c == u'/') c = u'\\';
    return out;
}

}  // namespace hx::posix
