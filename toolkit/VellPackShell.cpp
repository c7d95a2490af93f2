/*
 * Provides path and process-name helpers and a tick-counted wait that work anywhere, plus Windows
 * routines for shell file operations, recursive file search, message pumping, special folders and
 * process listing. Delay feeds GetTickCount and DelayPass to DelayWith, so a wait keeps pumping
 * messages every 20 ms. ProcessMessages and TerminateApplication share one file-local flag that
 * ApplicationTerminated reads and nothing clears. DeleteFolder checks the path with
 * IsFullPathBelowRoot before handing it to ShellFileOperation, and FindFiles fills its list by
 * letting SearchFolder call itself for each subfolder.
 */
#include "toolkit/VellPackShell.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include "platform/files.h"
#include "platform/win32/wide.h"
#endif
#include "platform/text.h"

namespace hx {

std::u16string NormalizeDirPath(std::u16string_view path) {
    std::u16string result = ReplaceAll(path, u"/", u"\\");
    // Example: "C:/a//b" becomes "C:\a\\b", then "C:\a\b", then "C:\a\b\".
    if (!result.starts_with(u"\\\\")) result = ReplaceAll(result, u"\\\\", u"\\");
    if (!result.empty() && result.back() != u'\\') result += u'\\';
    return result;
}

bool SameImageName(std::u16string_view image, std::u16string_view name) {
    const std::size_t slash = image.find_last_of(u"\\:");
    // A '/' is not a separator here, unlike ExtractURLFileName.
    if (slash != std::u16string_view::npos) image.remove_prefix(slash + 1);
    return SameIgnoringAsciiCase(image, name);
}

bool ProcessListContains(const TStringList& images, std::u16string_view name) {
    for (const std::u16string& image : images) {
        if (SameImageName(image, name)) return true;
    }
    return false;
}

void DelayWith(std::uint32_t ms, const std::function<std::uint32_t()>& ticks, const std::function<void()>& idle) {
    const std::uint32_t start = ticks();
    while (static_cast<std::uint32_t>(ticks() - start) < ms) idle();
}

#ifdef _WIN32

namespace {

bool IsDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

// A full path below a drive's or share's root: "X:\name..." or "\\server\share\name...".
bool IsFullPathBelowRoot(std::u16string_view path) {
    std::size_t rest;
    // Either slash may follow the colon: "C:\x" and "C:/x" both set rest to 3.
    if (path.size() >= 3 && path[1] == u':' && IsDelimiter(path[2]) && IsAsciiLetter(path[0])) {
        rest = 3;
    } else if (path.size() >= 2 && IsDelimiter(path[0]) && IsDelimiter(path[1])) {
        // Skip the server and share names.
        rest = 2;
        // For "\\srv\share\dir" this stops just past the slash after "share"; "\\srv\share" has no
        // slash after the share and returns false.
        for (int part = 0; part < 2; ++part) {
            while (rest < path.size() && !IsDelimiter(path[rest])) ++rest;
            if (rest == path.size()) return false;
            ++rest;
        }
    } else {
        return false;
    }
    while (rest < path.size() && IsDelimiter(path[rest])) ++rest;
    return rest < path.size();
}

}  // namespace

bool ShellFileOperation(std::uint32_t operation, const std::u16string& source, const std::u16string& destination,
                        bool showUI, bool allowUndo) {
    // Both lists end with two NULs.
    std::u16string from = source + u'\0';
    std::u16string to = destination + u'\0';
    SHFILEOPSTRUCTW op{};
    op.hwnd = showUI ? GetActiveWindow() : nullptr;
    op.wFunc = operation;
    op.pFrom = Wide(from);
    op.pTo = Wide(to);
    op.fFlags = FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;
    if (!showUI) op.fFlags |= FOF_SILENT;
    if (allowUndo) op.fFlags |= FOF_ALLOWUNDO;
    // A cancelled operation sets fAnyOperationsAborted, so it yields false even when the call
    // returns 0.
    return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
}

bool DeleteFolder(const std::u16string& folder, bool showUI, bool allowUndo) {
    std::u16string path = folder;
    if (!path.empty() && IsDelimiter(path.back())) path.pop_back();
    // The shell would take a relative path from the current folder and an empty one as nothing
    // at all; a root would go with everything on the drive.
    if (!IsFullPathBelowRoot(path)) return false;
    return ShellFileOperation(FO_DELETE, path, u"", showUI, allowUndo);
}

namespace {

std::u16string FullPath(const std::u16string& path) {
    if (path.empty()) return {};
    // GetFullPathNameW returns the needed size including the terminator when the buffer is too
    // small; the loop retries with that size plus one until the result fits.
    std::u16string buf(MAX_PATH + 1, u'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(Wide(path), static_cast<DWORD>(buf.size()), Wide(buf), nullptr);
        if (n == 0) return {};
        if (n < buf.size()) {
            // Cuts off the terminating NUL and the unused tail.
            buf.resize(n);
            return buf;
        }
        buf.assign(n + 1, u'\0');
    }
}

bool IsDotEntry(const wchar_t* name) {
    // Only "." and ".." match; a name such as "..." does not.
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Calls `each` for every entry of `pattern` until the enumeration ends.
template <class F>
void ForEachEntry(const std::u16string& pattern, F each) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Wide(pattern), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        each(data);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace

void SearchFolder(const std::u16string& folder, const std::u16string& mask, TStringList& list, bool recursive) {
    const std::u16string full = FullPath(folder);
    // A relative folder is resolved against the current folder once here; recursive calls receive
    // full paths.
    if (full.empty() || !DirectoryExists(full)) return;
    const std::u16string dir = NormalizeDirPath(full);
    ForEachEntry(dir + mask, [&](const WIN32_FIND_DATAW& e) {
        // Folders that match the mask are skipped here along with hidden and system files.
        if (e.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return;
        if (e.cFileName[0] != 0) list.push_back(dir + FromWide(e.cFileName));
    });
    if (!recursive) return;
    // A second enumeration with "*" finds subfolders whatever the mask, so a subfolder named
    // "x.tmp" is searched even under mask "*.txt".
    ForEachEntry(dir + u"*", [&](const WIN32_FIND_DATAW& e) {
        if ((e.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) || IsDotEntry(e.cFileName)) return;
        const std::u16string sub = dir + FromWide(e.cFileName);
        if (DirectoryExists(sub)) SearchFolder(sub, mask, list, recursive);
    });
}

TStringList FindFiles(const std::u16string& startFolder, const std::u16string& mask, bool recursive) {
    TStringList list;
    SearchFolder(startFolder, mask, list, recursive);
    return list;
}

namespace {
bool g_terminated = false;
}  // namespace

void ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            g_terminated = true;
            // Returns at once and leaves later messages queued; WM_QUIT itself is never
            // dispatched.
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TerminateApplication() {
    g_terminated = true;
    // The posted WM_QUIT also reaches a later ProcessMessages, which sets the flag again.
    PostQuitMessage(0);
}

bool ApplicationTerminated() { return g_terminated; }

void Delay(std::uint32_t ms) {
    DelayWith(ms, [] { return static_cast<std::uint32_t>(GetTickCount()); }, DelayPass);
}

void DelayPass() {
    ProcessMessages();
    // The sleep follows the time check, so a Delay can run up to about 20 ms plus message handling
    // past its end.
    Sleep(20);
}

std::u16string GetSpecialFolderPath(int csidl) {
    wchar_t buf[MAX_PATH + 1] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf) != S_OK) return {};
    return FromWide(buf);
}

TStringList GetProcessList() {
    TStringList list;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // wcsnlen stops at MAX_PATH, so reading never goes past the fixed szExeFile array.
        list.push_back(FromWide(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH)));
    }
    CloseHandle(snapshot);
    return list;
}

// Takes a new snapshot on every call.
bool IsProcessRunning(std::u16string_view imageName) { return ProcessListContains(GetProcessList(), imageName); }

#endif

}  // namespace hx
