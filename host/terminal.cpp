#include "host/terminal.h"

#include <io.h>

#include <cstdio>
#include <iostream>
#include <string>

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

}  // namespace hx::host
