/*
 * Tests the shell helpers on every platform: path normalising, image-name matching and DelayWith.
 * On Windows it also tests file search, folder deletion, special folders, the process list and the
 * message-handling Delay against the real system. FakeClock gives DelayWith a counter that moves
 * only in its idle callback, so the number of idles measures how long a wait lasted.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

#include "toolkit/VellPackShell.h"

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/win32/wide.h"
#endif

namespace hx {
namespace {

TEST(NormalizeDirPath, SlashesDoubledBackslashesAndTrailingBackslash) {
    // Slashes become backslashes, and a trailing backslash is added unless the text is empty.
    // Outside network paths, pairs of backslashes collapse in one pass.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"C:/a/b", u"C:\\a\\b\\"},
        {u"C:\\a\\\\b", u"C:\\a\\b\\"},
        {u"C:\\a\\\\\\b", u"C:\\a\\\\b\\"},        // one pass: three become two
        {u"C:\\a\\\\\\\\b", u"C:\\a\\\\b\\"},
        {u"\\\\srv\\share\\\\x", u"\\\\srv\\share\\\\x\\"},  // network path keeps its pairs
        {u"//srv/share", u"\\\\srv\\share\\"},
        {u"C:\\a\\", u"C:\\a\\"},
        {u"", u""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeDirPath(in), out) << ToUtf8(in);
}

// Only the part after the last backslash or drive colon is compared with the given name.
TEST(ProcessList, ImageNameComparesFileNamePartAsciiCaseBlind) {
    const TStringList images = {u"[System Process]", u"C:\\Program Files\\Hoardex\\HOARDEX.EXE", u"other.exe"};
    EXPECT_TRUE(ProcessListContains(images, u"hoardex.exe"));
    EXPECT_TRUE(ProcessListContains({u"D:Hoardex.Exe"}, u"HOARDEX.EXE"));
    EXPECT_FALSE(ProcessListContains(images, u"hoardex"));
    EXPECT_FALSE(ProcessListContains({u"xhoardex.exe"}, u"hoardex.exe"));
    // Only A to Z are folded: the dotless capital I of some locales is not an I.
    EXPECT_FALSE(SameImageName(u"\u0130.exe", u"i.exe"));
    EXPECT_FALSE(ProcessListContains({}, u"hoardex.exe"));
}

// A tick counter that moves 20 ms each time the waiter idles, once the idle pass has ended.
struct FakeClock {
    // Starts at whatever value the test gives, so starts near the 32-bit wrap can be tried.
    std::uint32_t now;
    int idles = 0;
    // Each idle runs pass first, counts the idle, then moves the clock 20 ms.
    void Run(std::uint32_t ms, const std::function<void()>& pass = [] {}) {
        DelayWith(ms, [this] { return now; }, [this, &pass] {
            pass();
            ++idles;
            now += 20;
        });
    }
};

TEST(DelayWith, WaitsTheFullTimeAcrossTheCounterWrap) {
    // 1000 ms at 20 ms a step must take 50 idles from every start, including starts where the
    // counter wraps or crosses the signed boundary.
    for (std::uint32_t start : {0u, 0xFFFFFF00u, 0xFFFFFFFFu, 0x7FFFFFF0u}) {
        FakeClock clock{start};
        clock.Run(1000);
        EXPECT_EQ(clock.idles, 50) << start;
    }
    FakeClock clock{0xFFFFFFF0u};
    // A zero wait returns without idling.
    clock.Run(0);
    EXPECT_EQ(clock.idles, 0);
}

#ifdef _WIN32

// Returns a fresh, empty folder in the temporary path, removing any folder left by an earlier run.
std::u16string TempFolder(const char* name) {
    std::u16string dir = TempPath() + Ascii(name);
    DeleteFolder(dir, false, false);
    CreateFolder(dir);
    return dir;
}

void WriteText(const std::u16string& path, const char* text = "x") {
    std::ofstream(reinterpret_cast<const wchar_t*>(path.c_str())) << text;
}

TEST(FindFiles, PreOrderFullPathsSkippingHiddenAndSystem) {
    const std::u16string root = TempFolder("hx-findfiles");
    CreateFolder(root + u"\\sub");
    CreateFolder(root + u"\\sub\\deep");
    CreateFolder(root + u"\\hidden");
    CreateFolder(root + u"\\system");
    WriteText(root + u"\\top.txt");
    WriteText(root + u"\\secret.txt");
    WriteText(root + u"\\sub\\a.dat");
    WriteText(root + u"\\sub\\deep\\b.txt");
    WriteText(root + u"\\hidden\\c.txt");
    WriteText(root + u"\\system\\d.txt");
    ASSERT_TRUE(SetFileAttributesW(Wide(root + u"\\secret.txt"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(Wide(root + u"\\hidden"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
    ASSERT_TRUE(SetFileAttributesW(Wide(root + u"\\system"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY));
    // The test depends on the folder really carrying the system attribute.
    ASSERT_TRUE(GetFileAttributesW(Wide(root + u"\\system")) & FILE_ATTRIBUTE_SYSTEM) << "no system attribute here";

    wchar_t before[MAX_PATH];
    // The search must leave the current directory unchanged.
    GetCurrentDirectoryW(MAX_PATH, before);
    // A slash in the start folder still gives backslash paths.
    TStringList all = FindFiles(root + u"/", u"*.*", true);
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after);

    // Own files before those of subfolders, each subtree whole.
    auto pos = [&](const std::u16string& rel) {
        return std::find(all.begin(), all.end(), root + u"\\" + rel) - all.begin();
    };
    // Four files are found: hidden secret.txt and everything under the system folder are skipped,
    // but the hidden folder's c.txt is still listed.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(pos(u"top.txt"), 0);
    // Pre-order: deep\b.txt directly follows a.dat, because sub's own files come before its
    // subfolder's.
    EXPECT_EQ(pos(u"sub\\deep\\b.txt"), pos(u"sub\\a.dat") + 1);
    EXPECT_LT(pos(u"hidden\\c.txt"), 4);

    // Without recursion only top-level matches are listed, and a missing folder gives an empty
    // list.
    EXPECT_EQ(FindFiles(root, u"*.txt", false), TStringList{root + u"\\top.txt"});
    EXPECT_EQ(FindFiles(root, u"*.dat", true), TStringList{root + u"\\sub\\a.dat"});
    EXPECT_TRUE(FindFiles(root + u"\\missing", u"*.*", true).empty());
    DeleteFolder(root, false, false);
}

TEST(DeleteFolder, DeletesTreeWithTrailingBackslashAndRefusesUnsafePaths) {
    const std::u16string root = TempFolder("hx-deletefolder");
    CreateFolder(root + u"\\inner");
    WriteText(root + u"\\inner\\f.txt");
    // The trailing backslash is accepted, and only the given folder goes; the temporary folder
    // itself stays.
    EXPECT_TRUE(DeleteFolder(root + u"\\", false, false));
    EXPECT_FALSE(DirectoryExists(root));
    EXPECT_TRUE(DirectoryExists(TempPath()));

    // A relative name is refused even when the current folder holds it.
    const std::u16string rel = TempFolder("hx-relative");
    WriteText(rel + u"\\keep.txt");
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    // With the current folder set to the temporary path, "hx-relative" would resolve to the real
    // folder, so keep.txt surviving shows the name was refused.
    SetCurrentDirectoryW(Wide(TempPath()));
    for (const std::u16string& bad : {std::u16string(u""), std::u16string(u"hx-relative"), std::u16string(u"C:"),
                                      std::u16string(u"C:\\"), std::u16string(u"\\\\server\\share\\"), std::u16string(u"\\")}) {
        EXPECT_FALSE(DeleteFolder(bad, false, false)) << ToUtf8(bad);
    }
    SetCurrentDirectoryW(before);
    EXPECT_TRUE(FileExists(rel + u"\\keep.txt"));
    EXPECT_TRUE(DeleteFolder(rel, false, false));
}

TEST(GetSpecialFolderPath, KnownFolderWithoutTrailingBackslashUnknownEmpty) {
    const std::u16string local = GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    ASSERT_FALSE(local.empty());
    EXPECT_NE(local.back(), u'\\');
    EXPECT_TRUE(DirectoryExists(local));
    // An unknown folder id gives an empty path.
    EXPECT_EQ(GetSpecialFolderPath(0x7F), u"");
}

TEST(ProcessList, FindsThisProgramByAnyCase) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::u16string name = FromWide(self);
    // Keeps only the file name; it is passed upper-cased to check case-blind matching.
    name = name.substr(name.find_last_of(u'\\') + 1);
    EXPECT_TRUE(IsProcessRunning(UpperCase(name)));
    EXPECT_FALSE(IsProcessRunning(u"no-such-program-hx.exe"));
    EXPECT_GT(GetProcessList().size(), 1u);
}

TEST(Delay, ZeroHandlesNoMessageLongerWaitsHandleThem) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread its queue
    // Empties the queue, so the only message left is the one posted next.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    // Delay(0) must leave the posted message in the queue.
    Delay(0);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));

    // Delay's pass on a clock that moves only when a pass ends: a thread stalled before the
    // first pass cannot let the 30 ms run out unseen, as it could on the tick counter.
    FakeClock clock{0};
    clock.Run(30, DelayPass);
    // From 0 the first pass ends at 20 ms, short of 30, and the second at 40. The first pass also
    // takes the WM_APP message.
    EXPECT_EQ(clock.idles, 2);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));

    // A quit request met while waiting ends the application's loop.
    EXPECT_FALSE(ApplicationTerminated());
    PostQuitMessage(0);
    // DelayPass meets the WM_QUIT posted above and records the termination.
    clock.Run(30, DelayPass);
    EXPECT_TRUE(ApplicationTerminated());
}

#endif

}  // namespace
}  // namespace hx
