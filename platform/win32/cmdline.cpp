/*
 * Splits the whole command line anew on each call; an index past the last argument yields empty
 * text.
 */
#include "platform/cmdline.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace hx {

std::u16string ParamStr(std::size_t index) {
    const std::vector<std::u16string> args = SplitCommandLine(FromWide(GetCommandLineW()));
    return index < args.size() ? args[index] : std::u16string();
}

}  // namespace hx
