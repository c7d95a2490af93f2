// Stands in for Hoardex in the updater's tests, under the same image name.
//   hoardex.exe wait STOPFILE   runs until STOPFILE exists
//   hoardex.exe                 writes "started.txt" beside itself with its current folder
#include <windows.h>

#include <string>

#include "platform/cmdline.h"
#include "platform/files.h"
#include "platform/win32/wide.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (hx::ParamStr(1) == u"wait") {
        const std::u16string stop = hx::ParamStr(2);
        while (!hx::FileExists(stop)) Sleep(20);
        return 0;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring marker = self;
    marker = marker.substr(0, marker.find_last_of(L'\\') + 1) + L"started.txt";
    wchar_t current[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    HANDLE f = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written;
    WriteFile(f, current, n * sizeof(wchar_t), &written, nullptr);
    CloseHandle(f);
    return 0;
}
