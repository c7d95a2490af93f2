/*
 * Tests RunUpdateSteps against FakeHost, an in-memory UpdateHost that answers existence checks
 * from sets and appends each action to a log. Each test compares that log with the expected order
 * of steps, actions, pass or fail marks and warnings. A run lists files in step 1, waits for
 * Hoardex in step 2, copies in step 3, deletes the update folder in step 4 and starts Hoardex.exe
 * in step 5. RelativeUpdatePath is also checked to accept only paths strictly below the update
 * folder.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/text.h"
#include "updater/UpdateProcedure.h"

namespace hx {
namespace {

// A system of folders and files in memory that records what the procedure does to it.
class FakeHost : public UpdateHost {
public:
    // Folders are stored with a trailing backslash, the form the procedure looks them up in. The
    // bare drive-relative entry lets the empty-local case show that step 1 fails even when that
    // folder exists.
    std::set<std::u16string> dirs = {u"C:\\Hoardex\\", u"C:\\Local\\Hoardex\\Update\\", u"\\Hoardex\\Update\\"};
    std::set<std::u16string> files = {u"C:\\Hoardex\\Hoardex.exe"};
    // One file sits two folders deep, so the copy must rebuild x\y below the installation folder.
    TStringList updateFiles = {u"C:\\Local\\Hoardex\\Update\\a.txt", u"C:\\Local\\Hoardex\\Update\\x\\y\\b.dll"};
    std::set<std::u16string> unwritable;
    // Each wait lowers this count, so a value of 3 yields exactly three "wait" entries before step
    // 2 passes.
    int runningPolls = 0;     // passes for which Hoardex still runs
    // It is compared after the counter is raised, so the default 0 never matches and the window is
    // never closed.
    int closeDuringWait = 0;   // the user closes the window during this pass (1 for the first)
    bool startFails = false;
    std::vector<std::string> log;

    bool DirectoryExists(const std::u16string& path) override { return dirs.count(path) > 0; }
    bool FileExists(const std::u16string& path) override { return files.count(path) > 0; }
    TStringList ListFiles(const std::u16string& folder) override {
        log.push_back("list " + ToUtf8(folder));
        return updateFiles;
    }
    bool IsHoardexRunning() override { return runningPolls > 0; }
    void WaitForHoardex() override {
        log.push_back("wait");
        --runningPolls;
        if (++waits_ == closeDuringWait) terminated_ = true;
    }
    bool Terminated() override { return terminated_; }
    bool ForceDirectories(const std::u16string& folder) override {
        // A backslash is appended so that created folders match the stored form checked by the
        // first test.
        dirs.insert(folder + u"\\");
        return true;
    }
    bool CopyFileOver(const std::u16string& from, const std::u16string& to) override {
        // Refused copies return before logging, so the log lists only the copies that succeeded.
        if (unwritable.count(to)) return false;
        log.push_back("copy " + ToUtf8(from) + " > " + ToUtf8(to));
        files.insert(to);
        return true;
    }
    bool DeleteFolder(const std::u16string& folder) override {
        log.push_back("delete " + ToUtf8(folder));
        // The folder stays in dirs, so later existence checks in the same run are unaffected.
        return true;
    }
    bool StartProgram(const std::u16string& file, const std::u16string& workFolder) override {
        log.push_back("start " + ToUtf8(file) + " in " + ToUtf8(workFolder));
        return !startFails;
    }
    void SetCurrentStep(int step) override { log.push_back("step " + std::to_string(step)); }
    void MarkCurrentStep(bool passed) override { log.push_back(passed ? "passed" : "failed"); }
    void Warning(const std::u16string& text) override { log.push_back("warning " + ToUtf8(text)); }

private:
    bool terminated_ = false;
    int waits_ = 0;
};

using Log = std::vector<std::string>;
// This is the log prefix when step 1 succeeds and Hoardex is not running, so step 2 passes with no
// waits.
const Log kCheckedAndClosed = {"step 1", "list C:\\Local\\Hoardex\\Update\\", "passed", "step 2", "passed"};

// a is taken by value, so the shared prefix constant is never modified.
Log Join(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RunUpdateSteps, CopiesKeepingRelativePathsThenDeletesAndStarts) {
    // Both spellings must produce the same targets and the same working folder.
    for (const char16_t* arg : {u"C:\\Hoardex\\", u"C:\\Hoardex"}) {  // the backslash is added when missing
        FakeHost host;
        RunUpdateSteps(host, arg, u"C:\\Local");
        EXPECT_EQ(host.log, Join(kCheckedAndClosed, {
                                "step 3",
                                "copy C:\\Local\\Hoardex\\Update\\a.txt > C:\\Hoardex\\a.txt",
                                "copy C:\\Local\\Hoardex\\Update\\x\\y\\b.dll > C:\\Hoardex\\x\\y\\b.dll",
                                "passed",
                                "step 4", "delete C:\\Local\\Hoardex\\Update\\", "passed",
                                "step 5", "start C:\\Hoardex\\Hoardex.exe in C:\\Hoardex\\", "passed"}));
        // The nested target folder was created before b.dll was copied into it.
        EXPECT_TRUE(host.dirs.count(u"C:\\Hoardex\\x\\y\\"));
    }
}

TEST(RunUpdateSteps, StepOneFailures) {
    struct Case {
        std::u16string arg, local;
        std::string warning;
        // Optional: it changes the fake before the run, and null leaves the defaults.
        void (*prepare)(FakeHost&);
    } cases[] = {
        {u"", u"C:\\Local", "Directory not found: ", nullptr},
        {u"C:\\Missing", u"C:\\Local", "Directory not found: C:\\Missing\\", nullptr},
        // An empty local folder fails even though a folder of that name exists on the current drive.
        {u"C:\\Hoardex\\", u"", "Directory not found: \\Hoardex\\Update\\", nullptr},
        {u"C:\\Hoardex\\", u"C:\\Other", "Directory not found: C:\\Other\\Hoardex\\Update\\", nullptr},
        {u"C:\\Hoardex\\", u"C:\\Local", "No update files!", [](FakeHost& h) { h.updateFiles.clear(); }},
    };
    for (const Case& c : cases) {
        FakeHost host;
        if (c.prepare) c.prepare(host);
        RunUpdateSteps(host, c.arg, c.local);
        // At least "step 1", "failed" and the warning are needed before the last two entries can
        // be sliced.
        ASSERT_GE(host.log.size(), 3u);
        EXPECT_EQ(host.log.front(), "step 1");
        EXPECT_EQ(Log(host.log.end() - 2, host.log.end()), Log({"failed", "warning " + c.warning}));
    }
}

TEST(RunUpdateSteps, WaitsWhileHoardexRunsAndStopsQuietlyWhenClosed) {
    FakeHost waiting;
    waiting.runningPolls = 3;
    RunUpdateSteps(waiting, u"C:\\Hoardex\\", u"C:\\Local");
    // Entries 3 to 7 follow the three entries of step 1: runningPolls of 3 gives three waits, then
    // a pass.
    EXPECT_EQ(Log(waiting.log.begin() + 3, waiting.log.begin() + 8), Log({"step 2", "wait", "wait", "wait", "passed"}));

    FakeHost closed;
    closed.runningPolls = 100;
    closed.closeDuringWait = 2;
    RunUpdateSteps(closed, u"C:\\Hoardex\\", u"C:\\Local");
    // The log stops at the second wait with no fail mark and no warning, so a close ends the run
    // quietly.
    EXPECT_EQ(closed.log, Log({"step 1", "list C:\\Local\\Hoardex\\Update\\", "passed", "step 2", "wait", "wait"}));
}

TEST(RunUpdateSteps, FailedCopyKeepsUpdateFolderAndNamesFirstFailure) {
    FakeHost host;
    host.updateFiles.push_back(u"C:\\Local\\Hoardex\\Update\\c.txt");
    // Two targets refuse the copy, yet the warning names only a.txt. b.dll is still copied, and
    // steps 4 and 5 never run.
    host.unwritable = {u"C:\\Hoardex\\a.txt", u"C:\\Hoardex\\c.txt"};
    RunUpdateSteps(host, u"C:\\Hoardex\\", u"C:\\Local");
    EXPECT_EQ(host.log, Join(kCheckedAndClosed, {
                            "step 3",
                            "copy C:\\Local\\Hoardex\\Update\\x\\y\\b.dll > C:\\Hoardex\\x\\y\\b.dll",
                            "failed", "warning Cannot copy file: C:\\Local\\Hoardex\\Update\\a.txt"}));

    // A listed file outside the update folder is never copied anywhere.
    FakeHost outside;
    // The path is not below the update folder, so RelativeUpdatePath rejects it before any copy.
    outside.updateFiles = {u"C:\\Local\\Hoardex\\Elsewhere\\evil.dll"};
    RunUpdateSteps(outside, u"C:\\Hoardex\\", u"C:\\Local");
    EXPECT_EQ(outside.log.back(), "warning Cannot copy file: C:\\Local\\Hoardex\\Elsewhere\\evil.dll");
}

TEST(RunUpdateSteps, StepFiveFailures) {
    FakeHost missing;
    // With Hoardex.exe missing, the update folder is still deleted in step 4 before step 5 fails.
    missing.files.clear();
    RunUpdateSteps(missing, u"C:\\Hoardex\\", u"C:\\Local");
    EXPECT_EQ(Log(missing.log.end() - 5, missing.log.end()),
              Log({"delete C:\\Local\\Hoardex\\Update\\", "passed", "step 5", "failed", "warning Hoardex.exe not found!"}));

    FakeHost refused;
    refused.startFails = true;
    RunUpdateSteps(refused, u"C:\\Hoardex\\", u"C:\\Local");
    EXPECT_EQ(Log(refused.log.end() - 2, refused.log.end()), Log({"failed", "warning Hoardex.exe could not be started!"}));
}

TEST(RelativeUpdatePath, BelowTheFolderOnly) {
    const std::u16string base = u"C:\\Users\\me\\Local\\Hoardex\\Update\\";
    EXPECT_EQ(RelativeUpdatePath(base, u"C:\\Users\\me\\Local\\Hoardex\\Update\\a.txt"), u"a.txt");
    // Drive and folder names are compared without regard to case, and the original case of the
    // remainder is kept.
    EXPECT_EQ(RelativeUpdatePath(base, u"c:\\USERS\\me\\local\\hoardex\\update\\Sub\\Deep\\b.dll"), u"Sub\\Deep\\b.dll");
    EXPECT_EQ(RelativeUpdatePath(u"C:\\a\\\\Update", u"C:\\a\\Update\\f"), u"f");  // listed paths are normalised
    // Rejected: the folder itself, a sibling whose name only starts the same, a ".." part, an
    // empty part, a drive colon inside the remainder, and another drive.
    for (const char16_t* bad : {u"C:\\Users\\me\\Local\\Hoardex\\Update\\", u"C:\\Users\\me\\Local\\Hoardex\\Updater\\x",
                                u"C:\\Users\\me\\Local\\Hoardex\\Update\\..\\x", u"C:\\Users\\me\\Local\\Hoardex\\Update\\a\\\\b",
                                u"C:\\Users\\me\\Local\\Hoardex\\Update\\C:x", u"D:\\x"}) {
        EXPECT_EQ(RelativeUpdatePath(base, bad), std::nullopt) << ToUtf8(bad);
    }
}

}  // namespace
}  // namespace hx
