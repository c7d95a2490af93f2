#include "platform/cmdline.h"

#include <algorithm>

namespace hx {

namespace {
bool IsBlank(char16_t c) { return c <= u' '; }
}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> args;
    std::size_t p = 0;
    const std::size_t n = line.size();
    // A NUL ends the line, as it ends the text the system hands over.
    const std::size_t end = std::min(n, line.find(u'\0'));
    for (;;) {
        // Blanks and empty quote pairs before an argument are passed over, so "" is no argument.
        for (;;) {
            while (p < end && IsBlank(line[p])) ++p;
            if (p + 1 < end && line[p] == u'"' && line[p + 1] == u'"') {
                p += 2;
            } else {
                break;
            }
        }
        if (p >= end) break;
        std::u16string arg;
        while (p < end && !IsBlank(line[p])) {
            if (line[p] == u'"') {
                ++p;
                while (p < end && line[p] != u'"') arg += line[p++];
                if (p < end) ++p;
            } else {
                arg += line[p++];
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace hx
