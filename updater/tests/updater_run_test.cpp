// Runs HXUpdater.exe as a user would meet it: with a stand-in Hoardex that keeps running, an
// update folder inside this prefix's local application-data folder, and every warning box read
// and closed with its OK button.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/win32/wide.h"
#include "toolkit/VellPackShell.h"

namespace hx {
namespace {

// Long enough that only a hang reaches it: such a deadline only turns a hang into a failure.
constexpr DWORD kHangMs = 120000;

std::u16string WinePath(const char* unixPath) { return u"Z:" + ReplaceAll(FromUtf8(unixPath), u"/", u"\\"); }

std::string ReadText(const std::u16string& path) {
    std::ifstream in(reinterpret_cast<const wchar_t*>(path.c_str()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::u16string& path, const std::string& text) {
    std::ofstream(reinterpret_cast<const wchar_t*>(path.c_str()), std::ios::binary) << text;
}

std::u16string WindowText(HWND hwnd) {
    wchar_t buf[1024] = {};
    GetWindowTextW(hwnd, buf, 1024);
    return FromWide(buf);
}

// The top-level windows of one process with the given class.
std::vector<HWND> WindowsOf(DWORD pid, const wchar_t* className) {
    struct Search {
        DWORD pid;
        const wchar_t* className;
        std::vector<HWND> found;
    } search{pid, className, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t cls[64] = {};
            GetClassNameW(hwnd, cls, 64);
            if (owner == s->pid && wcscmp(cls, s->className) == 0 && IsWindowVisible(hwnd)) s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The updater's main window, once it has appeared; null when the updater ends first.
HWND WaitForMainForm(const PROCESS_INFORMATION& pi) {
    for (DWORD waited = 0; waited < kHangMs; waited += 50) {
        const std::vector<HWND> forms = WindowsOf(pi.dwProcessId, L"TMainForm");
        if (!forms.empty()) return forms[0];
        if (WaitForSingleObject(pi.hProcess, 50) != WAIT_TIMEOUT) return nullptr;
    }
    return nullptr;
}

struct Box {
    std::string caption, text;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) { return os << "[" << b.caption << "] " << b.text; }

// Watches one process for message boxes: reads each one's caption and text, then clicks OK.
class BoxReader {
public:
    explicit BoxReader(DWORD pid) : pid_(pid), thread_([this] { Loop(); }) {}
    ~BoxReader() {
        stop_ = true;
        thread_.join();
    }
    std::vector<Box> Boxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }

private:
    void Loop() {
        while (!stop_) {
            for (HWND box : WindowsOf(pid_, L"#32770")) {
                if (seen_.insert(box).second) {
                    wchar_t text[1024] = {};
                    GetDlgItemTextW(box, 0xFFFF, text, 1024);  // the message text's control
                    std::lock_guard<std::mutex> lock(mutex_);
                    boxes_.push_back({ToUtf8(WindowText(box)), ToUtf8(FromWide(text))});
                }
                if (HWND ok = GetDlgItem(box, IDOK)) PostMessageW(ok, BM_CLICK, 0, 0);
            }
            Sleep(50);
        }
    }

    DWORD pid_;
    std::atomic<bool> stop_{false};
    std::set<HWND> seen_;
    std::mutex mutex_;
    std::vector<Box> boxes_;
    std::thread thread_;
};

PROCESS_INFORMATION Launch(const std::u16string& exe, const std::u16string& args, bool inheritHandles = false) {
    std::u16string line = u"\"" + exe + u"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessW(Wide(exe), Wide(line), nullptr, nullptr, inheritHandles, 0, nullptr, nullptr, &si, &pi))
        << ToUtf8(exe) << " (error " << GetLastError() << ")";
    return pi;
}

// Ends a process and waits until it has gone, which nothing can hold up. 99: ended by the test.
void End(HANDLE process) {
    TerminateProcess(process, 99);
    WaitForSingleObject(process, INFINITE);
}

// Every running process of the image `name`, whoever started it.
std::vector<HANDLE> OpenProcesses(std::u16string_view name) {
    std::vector<HANDLE> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no process snapshot (error " << GetLastError() << ")";
        return found;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (!SameImageName(FromWide(entry.szExeFile), name)) continue;
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                     entry.th32ProcessID);
        if (!process) continue;  // ended since the snapshot
        // Its id may have passed to another process since the snapshot: the handle tells.
        wchar_t image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process, 0, image, &size) && SameImageName(FromWide(image, size), name)) {
            found.push_back(process);
        } else {
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
    return found;
}

// Waits up to `ms` for every process of the image `name` to end and ends those still running
// then; true when all ended by themselves.
bool AwaitProcesses(std::u16string_view name, DWORD ms) {
    bool allEnded = true;
    for (HANDLE process : OpenProcesses(name)) {
        if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0) {
            allEnded = false;
            End(process);
        }
        CloseHandle(process);
    }
    return allEnded;
}

struct RunResult {
    bool ended = false;
    DWORD exitCode = 0;
    std::vector<Box> boxes;
};

class UpdaterRun : public ::testing::Test {
public:
    void SetUp() override {
        EndStrays();
        local_ = GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
        ASSERT_FALSE(local_.empty());
        DeleteFolder(local_ + u"\\Hoardex", false, false);
        ASSERT_TRUE(CreateFolder(local_ + u"\\Hoardex"));
        update_ = local_ + u"\\Hoardex\\Update\\";
        ASSERT_TRUE(CreateFolder(update_));
        install_ = TempPath() + u"hx-updater-install\\";
        DeleteFolder(install_, false, false);
        ASSERT_TRUE(CreateFolder(install_));
    }
    void TearDown() override {
        StopHoardex();
        EndStrays();
        if (locked_ != INVALID_HANDLE_VALUE) CloseHandle(locked_);
        locked_ = INVALID_HANDLE_VALUE;
        DeleteFolder(install_, false, false);
        DeleteFolder(local_ + u"\\Hoardex", false, false);
    }

    void Put(const std::u16string& folder, const std::u16string& rel, const std::string& text) {
        std::size_t slash = 0;
        while ((slash = rel.find(u'\\', slash)) != std::u16string::npos) CreateFolder(folder + rel.substr(0, slash++));
        WriteText(folder + rel, text);
    }
    void PutStandIn(const std::u16string& folder) {
        ASSERT_TRUE(CopyFileW(Wide(WinePath(HX_STANDIN_EXE)), Wide(folder + u"Hoardex.exe"), FALSE));
    }

    // Updaters and stand-ins that outlive their test (the restarted Hoardex, or those of a run
    // killed midway) would hold the folders or keep the next updater waiting for Hoardex. The
    // updaters go first, so that none goes on when its Hoardex ends.
    static void EndStrays() {
        AwaitProcesses(u"HXUpdater.exe", 0);
        AwaitProcesses(u"hoardex.exe", 0);
    }

    // The stand-in waits on a handle of this process, so that it ends with this test at the latest.
    void StartHoardex() {
        HANDLE self = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE,
                                    TRUE, 0));
        const std::string handle = std::to_string(reinterpret_cast<std::uintptr_t>(self));
        hoardex_ = Launch(WinePath(HX_STANDIN_EXE), u"wait " + Ascii(handle), true);
        CloseHandle(self);
    }
    void StopHoardex() {
        if (!hoardex_.hProcess) return;
        End(hoardex_.hProcess);
        CloseHandle(hoardex_.hProcess);
        CloseHandle(hoardex_.hThread);
        hoardex_ = {};
    }
    bool HoardexEnded() { return !hoardex_.hProcess || WaitForSingleObject(hoardex_.hProcess, 0) == WAIT_OBJECT_0; }

    // Runs the updater with `args`; `during` runs while it does, given its process.
    RunResult RunUpdater(const std::u16string& args, const std::function<void(const PROCESS_INFORMATION&)>& during = {}) {
        RunResult result;
        PROCESS_INFORMATION pi = Launch(WinePath(HX_UPDATER_EXE), args);
        if (!pi.hProcess) return result;
        {
            BoxReader reader(pi.dwProcessId);
            if (during) during(pi);
            result.ended = WaitForSingleObject(pi.hProcess, kHangMs) == WAIT_OBJECT_0;
            if (!result.ended) End(pi.hProcess);
            result.boxes = reader.Boxes();
        }
        GetExitCodeProcess(pi.hProcess, &result.exitCode);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        return result;
    }

    std::u16string local_, update_, install_;
    PROCESS_INFORMATION hoardex_{};
    HANDLE locked_ = INVALID_HANDLE_VALUE;
};

TEST_F(UpdaterRun, WaitsForHoardexThenCopiesDeletesAndRestarts) {
    Put(update_, u"readme.txt", "new readme");
    Put(update_, u"plugins\\extra\\new.hxp", "plug-in");
    PutStandIn(update_);
    Put(install_, u"readme.txt", "old readme");
    StartHoardex();

    // The trailing backslash before the closing quote belongs to the folder.
    RunResult run = RunUpdater(u"\"" + install_ + u"\"", [&](const PROCESS_INFORMATION& pi) {
        HWND form = WaitForMainForm(pi);
        // Past the one-second timer: Hoardex still runs, so step 2 holds everything back.
        Sleep(2500);
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(ReadText(install_ + u"readme.txt"), "old readme");
        if (form) {
            EXPECT_EQ(WindowText(form), u"Hoardex Updater");
            RECT client;
            GetClientRect(form, &client);
            EXPECT_EQ(client.right, 242);
            EXPECT_EQ(client.bottom, 97);
            const LONG_PTR ex = GetWindowLongPtrW(form, GWL_EXSTYLE);
            EXPECT_TRUE((ex & WS_EX_TOOLWINDOW) && (ex & WS_EX_TOPMOST));
            HWND list = FindWindowExW(form, nullptr, L"TStepList", nullptr);
            RECT r{};
            GetWindowRect(list, &r);
            EXPECT_EQ(r.bottom - r.top, 80);
        } else {
            ADD_FAILURE() << "updater window not found";
        }
        StopHoardex();
    });
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.boxes, std::vector<Box>{});
    EXPECT_EQ(ReadText(install_ + u"readme.txt"), "new readme");
    EXPECT_EQ(ReadText(install_ + u"plugins\\extra\\new.hxp"), "plug-in");
    EXPECT_FALSE(DirectoryExists(update_));
    EXPECT_TRUE(DirectoryExists(local_ + u"\\Hoardex"));

    // The new Hoardex.exe was started in the installation folder: it notes where, and ends.
    EXPECT_TRUE(AwaitProcesses(u"hoardex.exe", kHangMs));
    const std::u16string marker = install_ + u"started.txt";
    ASSERT_TRUE(FileExists(marker));
    const std::string started = ReadText(marker);
    EXPECT_EQ(FromWide(reinterpret_cast<const wchar_t*>(started.data()), started.size() / 2) + u"\\", install_);
}

TEST_F(UpdaterRun, ClosingTheWindowWhileHoardexRunsEndsWithoutCopying) {
    Put(update_, u"readme.txt", "new readme");
    StartHoardex();
    RunResult run = RunUpdater(u"\"" + install_ + u"\"", [&](const PROCESS_INFORMATION& pi) {
        HWND form = WaitForMainForm(pi);
        ASSERT_TRUE(form);
        // Past the one-second timer, so that the close meets step 2 waiting for Hoardex; nothing
        // outside the updater shows which step it is at.
        Sleep(2500);
        PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_FALSE(HoardexEnded());
    });
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.boxes, std::vector<Box>{});
    EXPECT_FALSE(FileExists(install_ + u"readme.txt"));
    EXPECT_EQ(ReadText(update_ + u"readme.txt"), "new readme");
}

TEST_F(UpdaterRun, EachFailureShowsItsWarningAndStopsTheRun) {
    struct Case {
        const char* name;
        std::function<std::u16string(UpdaterRun&)> prepare;  // gives the arguments
        std::function<std::string(UpdaterRun&)> warning;
        std::function<void(UpdaterRun&)> check;
    };
    const Case cases[] = {
        {"no argument", [](UpdaterRun&) { return u""; }, [](UpdaterRun&) { return "Directory not found: "; }, {}},
        {"no update folder",
         [](UpdaterRun& t) {
             DeleteFolder(t.update_, false, false);
             return t.install_.substr(0, t.install_.size() - 1);  // without its backslash
         },
         [](UpdaterRun& t) { return "Directory not found: " + ToUtf8(t.update_); }, {}},
        {"only a hidden file",
         [](UpdaterRun& t) {
             t.Put(t.update_, u"hidden.txt", "x");
             SetFileAttributesW(Wide(t.update_ + u"hidden.txt"), FILE_ATTRIBUTE_HIDDEN);
             return t.install_;
         },
         [](UpdaterRun&) { return "No update files!"; }, {}},
        {"locked target",
         [](UpdaterRun& t) {
             t.Put(t.update_, u"readme.txt", "new");
             t.Put(t.update_, u"sub\\other.txt", "other");
             t.Put(t.install_, u"readme.txt", "old");
             // Held open without sharing, as a running program may hold its files.
             t.locked_ = CreateFileW(Wide(t.install_ + u"readme.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             EXPECT_NE(t.locked_, INVALID_HANDLE_VALUE);
             t.PutStandIn(t.update_);
             return t.install_;
         },
         [](UpdaterRun& t) { return "Cannot copy file: " + ToUtf8(t.update_) + "readme.txt"; },
         [](UpdaterRun& t) {
             CloseHandle(t.locked_);
             t.locked_ = INVALID_HANDLE_VALUE;
             // The other files were still copied; the update stays for another run.
             EXPECT_EQ(ReadText(t.install_ + u"sub\\other.txt"), "other");
             EXPECT_EQ(ReadText(t.install_ + u"readme.txt"), "old");
             EXPECT_EQ(ReadText(t.update_ + u"readme.txt"), "new");
             EXPECT_FALSE(FileExists(t.install_ + u"started.txt"));
         }},
        {"no Hoardex.exe",
         [](UpdaterRun& t) {
             t.Put(t.update_, u"readme.txt", "new");
             return t.install_.substr(0, t.install_.size() - 1);  // files still go inside it
         },
         [](UpdaterRun&) { return "Hoardex.exe not found!"; },
         [](UpdaterRun& t) {
             EXPECT_FALSE(DirectoryExists(t.update_));
             EXPECT_EQ(ReadText(t.install_ + u"readme.txt"), "new");
         }},
        {"Hoardex.exe that cannot run",
         [](UpdaterRun& t) {
             t.Put(t.update_, u"Hoardex.exe", "not a program");
             return t.install_;
         },
         [](UpdaterRun&) { return "Hoardex.exe could not be started!"; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::u16string args = c.prepare(*this);
        RunResult run = RunUpdater(args.empty() ? args : u"\"" + args + u"\"");
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0u);
        const std::vector<Box> expected = {{"Warning", c.warning(*this)}};
        EXPECT_EQ(run.boxes, expected);
        if (c.check) c.check(*this);
    }
}

}  // namespace
}  // namespace hx
