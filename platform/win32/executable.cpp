/*
 * Returns this program's full file name, or empty text when it cannot be read.
 */
#include <windows.h>

#include "platform/executable.h"
#include "platform/win32/wide.h"

namespace hx {

std::u16string ExecutableFileName() {
    std::u16string buf(MAX_PATH, u'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, Wide(buf), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // Only a count below the buffer size proves that the whole name fit; otherwise the buffer
        // doubles, from 260 to 520 and on.
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        buf.assign(buf.size() * 2, u'\0');  // cut short: try a larger buffer
    }
}

}  // namespace hx
