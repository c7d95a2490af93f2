// Drives this process's dialogs from a second thread, as a person would: find the window by its
// class and caption, read its controls, type and click.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace hx::test {

inline std::u16string WindowText(HWND wnd) {
    wchar_t buf[1024] = {};
    GetWindowTextW(wnd, buf, 1024);
    return std::u16string(reinterpret_cast<const char16_t*>(buf));
}

// The visible dialog of this process with the caption; nullptr after ten seconds without one.
inline HWND WaitForDialog(const std::u16string& caption) {
    for (int i = 0; i < 1000; ++i) {
        HWND dlg = FindWindowW(L"#32770", reinterpret_cast<const wchar_t*>(caption.c_str()));
        DWORD pid = 0;
        if (dlg) GetWindowThreadProcessId(dlg, &pid);
        if (dlg && pid == GetCurrentProcessId() && IsWindowVisible(dlg)) return dlg;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// Runs action on the dialog from a second thread while the calling thread shows it.
class DialogDriver {
public:
    DialogDriver(std::u16string caption, std::function<void(HWND)> action)
        : thread_([caption = std::move(caption), action = std::move(action)] {
              if (HWND dlg = WaitForDialog(caption)) action(dlg);
          }) {}
    ~DialogDriver() { thread_.join(); }

private:
    std::thread thread_;
};

inline void Click(HWND dlg, int id) { SendMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

}  // namespace hx::test
