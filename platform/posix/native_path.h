// Windows-style paths on the native build, mapped as wine maps them: drive Z: is the root and a
// backslash is a slash.
#pragma once

#include <string>
#include <string_view>

namespace hx::posix {

std::string NativePath(std::u16string_view windowsPath);
// The other way: an absolute native path as a Z: path.
std::u16string WindowsPath(std::string_view nativePath);

}  // namespace hx::posix
