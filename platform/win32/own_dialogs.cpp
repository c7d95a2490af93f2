/*
 * Collects the visible standard dialogs of the current process by walking every top-level window,
 * passing the list through the LPARAM.
 */
#include "platform/win32/own_dialogs.h"

#include <cwchar>

namespace hx {

namespace {

BOOL CALLBACK AddIfOwnDialog(HWND w, LPARAM list) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t name[16] = {};
    // A longer class name is cut to fit the 16-unit buffer and so never matches; returning TRUE
    // keeps the walk going.
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && GetClassNameW(w, name, 16) &&
        std::wcscmp(name, L"#32770") == 0)
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
    return TRUE;
}

}  // namespace

std::vector<HWND> VisibleDialogsOfThisProcess() {
    std::vector<HWND> dialogs;
    EnumWindows(AddIfOwnDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

}  // namespace hx
