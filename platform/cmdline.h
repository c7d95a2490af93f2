// The program's command line, split as the product's run time has always split it: blanks (any
// character up to the space) separate arguments, double quotes only group and are removed, and a
// backslash is an ordinary character, so "C:\Program Files\Hoardex\" keeps its last backslash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hx {

// Every argument of a command line, the program name first.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

#ifdef _WIN32
// Argument `index` (1 is the first after the program name) of this process's command line;
// empty text when there is no such argument.
std::u16string ParamStr(std::size_t index);
#endif

}  // namespace hx
