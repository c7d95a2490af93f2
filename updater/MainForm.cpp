/*
 * Builds the updater's window and acts as the UpdateHost that the update procedure drives. The
 * constructor creates a fixed-size, topmost window that holds a five-row TStepList, then arms a
 * one-second timer. When the timer fires, Timer1Timer stops it, runs RunUpdateSteps with this
 * object as host, waits one more second and ends the application, so the update starts only after
 * the window has been shown. The host methods forward to platform helpers or to the step list.
 * WindowProc finds the object through the window's user data and hands the form's font to its
 * children.
 */
#include "updater/MainForm.h"

#include <shellapi.h>
#include <shlobj.h>

#include "platform/cmdline.h"
#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/win32/wide.h"
#include "toolkit/VellPackShell.h"

namespace hx {

namespace {

const wchar_t kClassName[] = L"TMainForm";
const int kClientWidth = 242;
const int kClientHeight = 97;

}  // namespace

TMainForm::TMainForm() {
    WNDCLASSW wc{};
    // WindowProc is static; it reaches this object through the pointer stored in GWLP_USERDATA at
    // WM_NCCREATE.
    wc.lpfnWndProc = &TMainForm::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);

    // A tool window with a close button, fixed in size, above all others, with its own taskbar
    // button; sized so that its client area is 242 x 97 and centred on the screen.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_APPWINDOW;
    RECT r{0, 0, kClientWidth, kClientHeight};
    // Grows the rectangle from client size to full window size, caption and borders included, so w
    // and h exceed 242 and 97 and the centring uses the outer size.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    // Passing `this` as the creation parameter is what WindowProc stores at WM_NCCREATE; messages
    // that arrive before that go straight to DefWindowProcW.
    hwnd_ = CreateWindowExW(exStyle, kClassName, L"Hoardex Updater", style, x, y, w, h, nullptr, nullptr,
                            wc.hInstance, this);

    const LOGFONTW lf = DefaultControlFont();
    // Created before the step list, because the list's constructor asks this window for WM_GETFONT
    // and copies the description of the font_ returned.
    font_ = CreateFontIndirectW(&lf);
    stepList1_ = std::make_unique<TStepList>(hwnd_);  // takes the window's font
    // The 80-pixel height is five rows of the 16-pixel minimum; the list sets its own height again
    // on every paint.
    SetWindowPos(stepList1_->Handle(), nullptr, 9, 8, 225, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const char16_t* caption : {u"Checking files...", u"Close Hoardex...", u"Copy new files...",
                                    u"Delete temporary files...", u"Start Hoardex..."}) {
        // The order of adding fixes the numbering: the first caption is step 1 for SetCurrentStep,
        // the last is step 5.
        stepList1_->Steps().Add().SetCaption(caption);
    }
    // The update waits one second, so the message loop can show and paint the window first.
    SetTimer(hwnd_, kTimer1, 1000, nullptr);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
}

TMainForm::~TMainForm() {
    // Resetting the list first destroys its child window while the parent still exists; the font
    // is deleted last, once no window can hand it out.
    stepList1_.reset();
    // hwnd_ is already null when WM_DESTROY has run, so the window is not destroyed twice.
    if (hwnd_) DestroyWindow(hwnd_);
    DeleteObject(font_);
}

LRESULT CALLBACK TMainForm::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    }
    auto* self = reinterpret_cast<TMainForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        switch (msg) {
        case WM_GETFONT:
            // Children that ask their parent for a font, as TStepList does, receive the form's
            // font.
            return reinterpret_cast<LRESULT>(self->font_);
        case WM_TIMER:
            // Only the form's own timer id is handled here; any other timer falls through to
            // DefWindowProcW.
            if (wp == kTimer1) {
                self->Timer1Timer();
                return 0;
            }
            break;
        case WM_DESTROY:
            // Closing the main window ends the application.
            self->hwnd_ = nullptr;
            TerminateApplication();
            return 0;
        }
    } catch (...) {
        // Nothing may unwind into the system's dispatcher; the run simply ends.
        TerminateApplication();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void TMainForm::Timer1Timer() {
    // Killed first because the timer repeats, and RunUpdate and Delay keep handling messages;
    // otherwise a second tick could start the update again.
    KillTimer(hwnd_, kTimer1);
    RunUpdate();
    // One more second with messages handled, so that the final marks are seen.
    Delay(1000);
    TerminateApplication();
}

// ParamStr(1) is the installation folder and the local application-data folder is the update's
// base; *this is passed as the host, so the procedure calls back into the private overrides.
void TMainForm::RunUpdate() { RunUpdateSteps(*this, ParamStr(1), GetSpecialFolderPath(CSIDL_LOCAL_APPDATA)); }

bool TMainForm::DirectoryExists(const std::u16string& path) { return hx::DirectoryExists(path); }

bool TMainForm::FileExists(const std::u16string& path) { return hx::FileExists(path); }

TStringList TMainForm::ListFiles(const std::u16string& folder) { return FindFiles(folder, u"*.*", true); }

bool TMainForm::IsHoardexRunning() { return IsProcessRunning(u"hoardex.exe"); }

void TMainForm::WaitForHoardex() {
    // Each pass waits 100 ms and then handles messages, so CloseHoardex polls about ten times a
    // second and can see a close through Terminated.
    Delay(100);
    ProcessMessages();
}

bool TMainForm::Terminated() { return ApplicationTerminated(); }

bool TMainForm::ForceDirectories(const std::u16string& folder) {
    // An empty path gives false, and an existing folder gives true without any creating.
    if (folder.empty() || hx::DirectoryExists(folder)) return !folder.empty();
    const std::size_t slash = folder.find_last_of(u'\\');
    // Recursion stops at a drive root or at a doubled backslash: "C:\a\b" recurses on "C:\a",
    // whose slash follows ':' and so stops there; "C:\a" is created, then "C:\a\b". Only the last
    // CreateFolder decides the result.
    if (slash != std::u16string::npos && slash > 0 && folder[slash - 1] != u':' && folder[slash - 1] != u'\\') {
        ForceDirectories(folder.substr(0, slash));
    }
    return CreateFolder(folder);
}

bool TMainForm::CopyFileOver(const std::u16string& from, const std::u16string& to) {
    return CopyFileTo(from, to, false);
}

bool TMainForm::DeleteFolder(const std::u16string& folder) { return hx::DeleteFolder(folder, false, false); }

bool TMainForm::StartProgram(const std::u16string& file, const std::u16string& workFolder) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Wide(file), L"", Wide(workFolder), SW_SHOW));
    // ShellExecuteW returns a value above 32 on success; 32 or less is an error code.
    return result > 32;
}

void TMainForm::SetCurrentStep(int step) { stepList1_->SetCurrentStep(step); }

// The step list ignores this when the current step lies outside 1..count.
void TMainForm::MarkCurrentStep(bool passed) { stepList1_->SetCurrentStepState(passed ? ssPassed : ssFailed); }

void TMainForm::Warning(const std::u16string& text) {
    MessageBoxW(hwnd_, Wide(text), L"Warning", MB_OK | MB_ICONWARNING);
}

}  // namespace hx
