// Splits arbitrary UTF-16 command lines; every non-empty argument must survive being quoted and
// split again, and no argument may keep a quote or outgrow the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string line;
    for (std::size_t i = 0; i + 1 < size; i += 2) line += char16_t(data[i] | (data[i + 1] << 8));
    const std::vector<std::u16string> args = hx::SplitCommandLine(line);
    std::vector<std::u16string> kept;
    std::u16string quoted;
    std::size_t total = 0;
    for (const std::u16string& arg : args) {
        total += arg.size();
        if (arg.find(u'"') != std::u16string::npos || arg.find(u'\0') != std::u16string::npos) std::abort();
        if (arg.empty()) continue;
        kept.push_back(arg);
        quoted += u" \"" + arg + u"\"";
    }
    if (total > line.size()) std::abort();
    if (hx::SplitCommandLine(quoted) != kept) std::abort();
    return 0;
}
