#include <windows.h>

#include "platform/settings.h"
#include "platform/text.h"
#include "platform/win32/wide.h"

namespace hx {

bool EnvironmentVariable(const std::string& name, std::u16string& value) {
    const std::u16string wname = FromUtf8(name);
    std::u16string buf(64, u'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(Wide(wname), Wide(buf), static_cast<DWORD>(buf.size()));
        // An empty value also gives 0; only the error code tells a missing variable apart.
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
            value.clear();
            return true;
        }
        if (n < buf.size()) {
            buf.resize(n);
            value = std::move(buf);
            return true;
        }
        buf.assign(n, u'\0');
    }
}

}  // namespace hx
