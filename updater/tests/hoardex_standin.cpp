// Stands in for Hoardex in the updater's tests, under the same image name.
//   hoardex.exe wait HANDLE   runs until it is ended or the process HANDLE (inherited) ends
//   hoardex.exe               writes "started.txt" beside itself with its current folder
#include <windows.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/cmdline.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/win32/wide.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (hx::ParamStr(1) == u"wait") {
        // The handle is the starting test's own: a test killed midway leaves no Hoardex behind for
        // later updater runs to wait for. A handle that cannot be read ends the wait at once.
        const std::string text = hx::ToUtf8(hx::ParamStr(2));
        std::uintptr_t starter = 0;
        std::from_chars(text.data(), text.data() + text.size(), starter);
        WaitForSingleObject(reinterpret_cast<HANDLE>(starter), INFINITE);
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
