// Stands in for Hoardex in the updater's tests, under the same image name.
//   hoardex.exe wait HANDLE   runs until it is ended or the process HANDLE (inherited) ends
//   hoardex.exe               writes "started.txt" beside itself with its current folder
#include <windows.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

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
    const std::u16string folder = hx::FromWide(self).substr(0, std::wstring_view(self).find_last_of(L'\\') + 1);
    wchar_t current[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    // Written under another name and renamed, so that the marker is whole once it exists.
    const std::u16string partial = folder + u"started.tmp";
    HANDLE f = CreateFileW(hx::Wide(partial), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool whole = WriteFile(f, current, n * sizeof(wchar_t), &written, nullptr) && written == n * sizeof(wchar_t);
    CloseHandle(f);
    return whole && hx::RenameFile(partial, folder + u"started.txt", true) ? 0 : 1;
}
