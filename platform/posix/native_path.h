// Windows-style paths on the native build, mapped as wine maps them: drive Z: is the root and a
// backslash is a slash.
#pragma once

#include <string>
#include <string_view>

namespace hx::posix {

std::string NativePath(std::u16string_view windowsPath);

}  // namespace hx::posix
