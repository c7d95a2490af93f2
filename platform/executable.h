// The running process's executable file.
#pragma once

#include <string>

namespace hx {

// Full Windows-style path of the executable that started the process (in a library: the host's).
std::u16string ExecutableFileName();

}  // namespace hx
