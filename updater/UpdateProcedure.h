// The update procedure: five steps run once, each made current in turn and marked passed or
// failed. Free of Windows calls; the window and the system reach it through UpdateHost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/VellPackShell.h"

namespace hx {

class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    virtual bool DirectoryExists(const std::u16string& path) = 0;
    virtual bool FileExists(const std::u16string& path) = 0;
    // The update files below `folder`, every level, full paths.
    virtual TStringList ListFiles(const std::u16string& folder) = 0;
    virtual bool IsHoardexRunning() = 0;
    // One pass of waiting for Hoardex to end, window messages handled meanwhile.
    virtual void WaitForHoardex() = 0;
    // The user has closed the window.
    virtual bool Terminated() = 0;
    virtual bool ForceDirectories(const std::u16string& folder) = 0;
    virtual bool CopyFileOver(const std::u16string& from, const std::u16string& to) = 0;
    virtual bool DeleteFolder(const std::u16string& folder) = 0;
    virtual bool StartProgram(const std::u16string& file, const std::u16string& workFolder) = 0;
    virtual void SetCurrentStep(int step) = 0;
    virtual void MarkCurrentStep(bool passed) = 0;
    virtual void Warning(const std::u16string& text) = 0;
};

// `installArg` is the installation folder as given on the command line; `localAppData` the
// user's local application-data folder, under which the update waits.
void RunUpdateSteps(UpdateHost& host, const std::u16string& installArg, const std::u16string& localAppData);

// The path of `file` below `folder` (compared without regard to case), or nothing when the file
// does not lie below it.
std::optional<std::u16string> RelativeUpdatePath(std::u16string_view folder, std::u16string_view file);

}  // namespace hx
