// TMainForm: the updater's small always-on-top window with its step list; a one-shot timer
// starts the update once the window has been shown.
#pragma once

#include <windows.h>

#include <memory>

#include "updater/StepList.h"
#include "updater/UpdateProcedure.h"

namespace hx {

// Inherited privately, so only the form itself can hand itself over as an UpdateHost, which
// RunUpdate does; outside code cannot call the host methods.
class TMainForm : private UpdateHost {
public:
    TMainForm();
    ~TMainForm();
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    HWND Handle() const { return hwnd_; }
    TStepList& StepList1() { return *stepList1_; }

    // Runs once, from the first tick of kTimer1: it stops the timer, runs the update and then ends
    // the application.
    void Timer1Timer();
    void RunUpdate();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    bool DirectoryExists(const std::u16string& path) override;
    bool FileExists(const std::u16string& path) override;
    TStringList ListFiles(const std::u16string& folder) override;
    bool IsHoardexRunning() override;
    void WaitForHoardex() override;
    bool Terminated() override;
    bool ForceDirectories(const std::u16string& folder) override;
    bool CopyFileOver(const std::u16string& from, const std::u16string& to) override;
    bool DeleteFolder(const std::u16string& folder) override;
    bool StartProgram(const std::u16string& file, const std::u16string& workFolder) override;
    void SetCurrentStep(int step) override;
    void MarkCurrentStep(bool passed) override;
    void Warning(const std::u16string& text) override;

    // Set to null by WM_DESTROY, so the destructor knows the window is already gone.
    HWND hwnd_ = nullptr;
    // Owned by the form: WindowProc returns it for WM_GETFONT, and the destructor deletes it after
    // both windows are destroyed.
    HFONT font_ = nullptr;
    std::unique_ptr<TStepList> stepList1_;
    // The only timer id that WindowProc handles.
    static constexpr UINT_PTR kTimer1 = 1;
};

}  // namespace hx
