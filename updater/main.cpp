#include <windows.h>
#include <objbase.h>

#include "toolkit/VellPackShell.h"
#include "updater/MainForm.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The shell's open request may hand work to COM objects.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    try {
        hx::TMainForm mainForm;
        MSG msg;
        while (!hx::ApplicationTerminated() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    } catch (...) {
        // The program's exit code is 0 whatever happened.
    }
    CoUninitialize();
    return 0;
}
