// Drives this process's dialogs from a second thread, as a person would: find the window by its
// class and caption among this process's windows alone, read its controls, type and click.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/text.h"
#include "platform/win32/own_dialogs.h"

namespace hx::test {

inline std::u16string WindowText(HWND wnd) {
    wchar_t buf[1024] = {};
    GetWindowTextW(wnd, buf, 1024);
    return std::u16string(reinterpret_cast<const char16_t*>(buf));
}

// This process's visible dialog with the caption, or nullptr while it shows none.
inline HWND OwnDialog(const std::u16string& caption) {
    for (HWND dlg : VisibleDialogsOfThisProcess())
        if (WindowText(dlg) == caption) return dlg;
    return nullptr;
}

// Runs action on the dialog from a second thread while the calling thread shows it. The dialog
// may take as long as it needs to appear (CTest's timeout is the backstop); a call that returns
// without having shown it fails the test when the driver ends.
class DialogDriver {
public:
    DialogDriver(std::u16string caption, std::function<void(HWND)> action)
        : caption_(std::move(caption)), thread_([this, action = std::move(action)] {
              for (;;) {
                  if (HWND dlg = OwnDialog(caption_)) {
                      action(dlg);
                      found_ = true;
                      return;
                  }
                  if (callReturned_) return;
                  Sleep(10);
              }
          }) {}
    ~DialogDriver() {
        callReturned_ = true;
        thread_.join();
        EXPECT_TRUE(found_) << "no dialog \"" << ToUtf8(caption_) << "\" of this process appeared";
    }

private:
    const std::u16string caption_;
    std::atomic<bool> callReturned_{false};
    bool found_ = false;
    std::thread thread_;
};

inline void Click(HWND dlg, int id) { SendMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

}  // namespace hx::test
