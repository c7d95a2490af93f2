// Questions on the terminal, for a person running hxhost without answers on the command line.
#pragma once

#include <string>

namespace hx::host {

bool StandardInputIsTerminal();
// Writes the prompt to standard error and reads one line from standard input.
std::u16string AskOnTerminal(const std::u16string& prompt);

}  // namespace hx::host
