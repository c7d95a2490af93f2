// The code pages the conversion tests expect; other systems skip those tests.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace hx::test {

inline bool AnsiIs1252() {
#ifdef _WIN32
    return GetACP() == 1252;
#else
    return true;
#endif
}

inline bool OemIs437() {
#ifdef _WIN32
    return GetOEMCP() == 437;
#else
    return true;
#endif
}

}  // namespace hx::test
