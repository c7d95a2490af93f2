#include "updater/UpdateProcedure.h"

#include "platform/text.h"

namespace hx {

std::optional<std::u16string> RelativeUpdatePath(std::u16string_view folder, std::u16string_view file) {
    // The list of update files carries the folder in its normalised form.
    const std::u16string base = NormalizeDirPath(folder);
    if (base.empty() || file.size() <= base.size() || LowerCase(file.substr(0, base.size())) != LowerCase(base)) {
        return std::nullopt;
    }
    std::u16string rel(file.substr(base.size()));
    // Whatever the listing gave, a copy must stay below the installation folder.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = rel.find_first_of(u"\\/", start);
        const std::u16string_view part = std::u16string_view(rel).substr(start, end - start);
        if (part.empty() || part == u".." || part == u"." || part.find(u':') != std::u16string_view::npos) {
            return std::nullopt;
        }
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return rel;
}

namespace {

std::u16string FileDir(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Marks the current step failed and warns; the run ends there.
bool Fail(UpdateHost& host, const std::u16string& text) {
    host.MarkCurrentStep(false);
    host.Warning(text);
    return false;
}

// Each step returns false when the run ends there.
bool CheckFiles(UpdateHost& host, const std::u16string& install, const std::u16string& localAppData,
                const std::u16string& update, TStringList& files) {
    host.SetCurrentStep(1);
    if (!host.DirectoryExists(install)) return Fail(host, u"Directory not found: " + install);
    // Without the local folder the update folder would be taken from the current drive's root.
    if (localAppData.empty() || !host.DirectoryExists(update)) return Fail(host, u"Directory not found: " + update);
    files = host.ListFiles(update);
    if (files.empty()) return Fail(host, u"No update files!");
    host.MarkCurrentStep(true);
    return true;
}

bool CloseHoardex(UpdateHost& host) {
    host.SetCurrentStep(2);
    while (host.IsHoardexRunning() && !host.Terminated()) host.WaitForHoardex();
    if (host.Terminated()) return false;
    host.MarkCurrentStep(true);
    return true;
}

bool CopyNewFiles(UpdateHost& host, const std::u16string& install, const std::u16string& update, const TStringList& files) {
    host.SetCurrentStep(3);
    // Every file gets its chance; the first that failed is named afterwards.
    std::optional<std::u16string> firstFailed;
    for (const std::u16string& file : files) {
        const std::optional<std::u16string> rel = RelativeUpdatePath(update, file);
        bool copied = false;
        if (rel) {
            const std::u16string target = install + *rel;
            host.ForceDirectories(FileDir(target));
            copied = host.CopyFileOver(file, target);
        }
        if (!copied && !firstFailed) firstFailed = file;
    }
    // The update folder stays, so the update can be run again.
    if (firstFailed) return Fail(host, u"Cannot copy file: " + *firstFailed);
    host.MarkCurrentStep(true);
    return true;
}

void DeleteTemporaryFiles(UpdateHost& host, const std::u16string& update) {
    host.SetCurrentStep(4);
    host.DeleteFolder(update);
    host.MarkCurrentStep(true);
}

void StartHoardex(UpdateHost& host, const std::u16string& install) {
    host.SetCurrentStep(5);
    const std::u16string exe = install + u"Hoardex.exe";
    if (!host.FileExists(exe)) {
        Fail(host, u"Hoardex.exe not found!");
    } else if (!host.StartProgram(exe, install)) {
        Fail(host, u"Hoardex.exe could not be started!");
    } else {
        host.MarkCurrentStep(true);
    }
}

}  // namespace

void RunUpdateSteps(UpdateHost& host, const std::u16string& installArg, const std::u16string& localAppData) {
    std::u16string install = installArg;
    if (!install.empty() && install.back() != u'\\') install += u'\\';
    const std::u16string update = localAppData + u"\\Hoardex\\Update\\";
    TStringList files;
    if (!CheckFiles(host, install, localAppData, update, files)) return;
    if (!CloseHoardex(host)) return;
    if (!CopyNewFiles(host, install, update, files)) return;
    DeleteTemporaryFiles(host, update);
    StartHoardex(host, install);
}

}  // namespace hx
