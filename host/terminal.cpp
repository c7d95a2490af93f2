/*
 * Helpers for a person at the console: detecting whether standard input is a terminal, asking one
 * question on it, and drawing progress frames.
 */
#include "host/terminal.h"

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/percent.h"
#include "platform/text.h"

namespace hx::host {

bool StandardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

std::u16string AskOnTerminal(const std::u16string& prompt) {
    const std::string p = ToUtf8(prompt);
    std::fwrite(p.data(), 1, p.size(), stderr);
    std::fflush(stderr);
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return FromUtf8(line);
}

std::string ProgressBar(std::int64_t position, std::int64_t total) {
    constexpr int kWidth = 40;
    // A position is clamped to 0..total, so 25 of 10 counts as 10; a total of 0 or less leaves
    // done at 0 and draws an empty bar at 0%.
    std::int64_t done = total > 0 ? std::clamp<std::int64_t>(position, 0, total) : 0;
    // Halved together until the products below cannot overflow.
    for (; total > (std::int64_t{1} << 48); total >>= 1) done >>= 1;
    total = std::max<std::int64_t>(total, 1);
    const int filled = static_cast<int>(done * kWidth / total);
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", Percent(done, total, TPercentRounding::Down));
    return "\r[" + std::string(filled, '#') + std::string(kWidth - filled, ' ') + "] " + percent;
}

}  // namespace hx::host
