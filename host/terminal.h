// Questions on the terminal, for a person running hxhost without answers on the command line.
#pragma once

#include <cstdint>
#include <string>

namespace hx::host {

bool StandardInputIsTerminal();
// Writes the prompt to standard error and reads one line from standard input.
std::u16string AskOnTerminal(const std::u16string& prompt);
// One frame of the progress bar ("\r[####    ]  50%"), drawn over the previous one. A position
// outside 0..total, as a plug-in may report, is drawn at the nearer end.
std::string ProgressBar(std::int64_t position, std::int64_t total);

}  // namespace hx::host
