// The unzipper component: type detection, opening and its failures, the destination folder and
// the event relays, on small archives written by Python's tarfile and gzip.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "plugins/boxspill/BxUnZipper.h"
#include "plugins/boxspill/archive/tests/test_support.h"

namespace hx {
namespace {

// Builds the Windows-style path of a fixture under the build directory's boxspill fixtures folder.
std::u16string Sample(const std::string& name) {
    return test::WinPath(test::BinaryDir() + "/plugins/boxspill/fixtures/" + name);
}

// Fails the test when action returns normally, and checks ErrorCode when it throws E; an exception
// of another type leaves the function and gtest reports the test as failed.
template <typename E>
void ExpectCode(const std::function<void()>& action, std::int32_t code) {
    try {
        action();
        ADD_FAILURE() << "no exception, expected code " << code;
    } catch (const E& e) {
        EXPECT_EQ(e.ErrorCode, code);
    }
}

TEST(DetectArchiveType, ExtensionPicksTheProbeAndTheContentDecides) {
    const struct {
        const char* file;
        TBxArchiveType type;
    } cases[] = {
        {"three.tar", atTar},
        {"tar-inside.zip", atUnknown},  // the zip probe runs, not the tar one
        {"UPPER.ZIP", atZip},
        {"mixed.Zip", atZip},
        {"classes.jar", atZip},
        {"marked.zip", atSpannedZip},
        {"inner-tar.gz", atGzippedTar},
        {"text.tgz", atGzip},
        {"notes.zip.bak", atUnknown},
        {"cabinet.cab", atCabinet},
        {"empty.tar", atTar},   // no probe for an empty file
        {"absent.TGZ", atGzippedTar},  // nor for a missing one
    };
    for (const auto& c : cases) EXPECT_EQ(DetectArchiveType(Sample(c.file), atUnknown), c.type) << c.file;
    // The same tar file with atGzip as the second argument comes back atUnknown, so that argument
    // changes the outcome.
    EXPECT_EQ(DetectArchiveType(Sample("three.tar"), atGzip), atUnknown);
}

// A bound tar archive serves as the starting state against which each failing SetFileName is
// measured.
TEST(TBxUnZipper, OpeningFailuresLeaveNoArchive) {
    TBxUnZipper unzipper;
    unzipper.SetFileName(Sample("three.tar"));
    ASSERT_TRUE(unzipper.HasArchive());
    EXPECT_EQ(unzipper.GetDetectedType(), atTar);

    // Missing and empty files are refused before anything changes.
    ExpectCode<EBxFileNotFound>([&] { unzipper.SetFileName(Sample("absent.tar")); }, 25);
    // Both refusals leave the earlier archive and its name in place.
    ExpectCode<EBxBadStream>([&] { unzipper.SetFileName(Sample("empty.tar")); }, 21);
    EXPECT_TRUE(unzipper.HasArchive());
    EXPECT_EQ(unzipper.GetFileName(), Sample("three.tar"));

    // Unlike missing or empty files, an unhandled type takes the new name and drops the old
    // archive.
    for (const char* rejected : {"tar-inside.zip", "notes.zip.bak", "cabinet.cab"}) {
        ExpectCode<EBxUnhandledType>([&] { unzipper.SetFileName(Sample(rejected)); }, 35);
        EXPECT_FALSE(unzipper.HasArchive()) << rejected;
        EXPECT_EQ(unzipper.GetFileName(), Sample(rejected));
    }
    // With no archive bound, extraction throws instead of doing nothing.
    ExpectCode<EBxNoArchive>([&] { unzipper.ExtractByMask(u"*.*"); }, 27);
}

// A progress handler that asks to abort makes the load throw; the unzipper then has no archive and
// its detected type falls back to atUnknown.
TEST(TBxUnZipper, FailedLoadOrBindingDropsTheNewArchive) {
    TBxUnZipper unzipper;
    unzipper.OnArchiveProgress = [](TBxUnZipper&, std::uint8_t, bool& abort) { abort = true; };
    EXPECT_THROW(unzipper.SetFileName(Sample("three.tar")), EBxException);
    EXPECT_FALSE(unzipper.HasArchive());
    EXPECT_EQ(unzipper.GetDetectedType(), atUnknown);
    ExpectCode<EBxNoArchive>([&] { unzipper.ExtractByMask(u"*.*"); }, 27);

    // A destination set before opening is only tested when the archive is bound.
    TBxUnZipper early;
    // The folder is never created, so the destination is invalid from the start.
    const std::u16string missing = test::FreshDir("unzipper") + u"\\not-there";
    early.SetBaseDirectory(missing);
    EXPECT_EQ(early.GetBaseDirectory(), missing);
    // SetBaseDirectory stored the missing path unchecked; the check comes when the archive is
    // bound, and its failure leaves no archive.
    ExpectCode<EBxNoSuchDirectory>([&] { early.SetFileName(Sample("inner-tar.gz")); }, 19);
    EXPECT_FALSE(early.HasArchive());
}

TEST(TBxUnZipper, ExtractsThroughTheRelaysAndReleasesWithoutWriting) {
    const std::u16string out = test::FreshDir("unzipper");
    // The archive's bytes are kept so the test can later show that neither extraction nor release
    // wrote to it.
    const std::string before = test::ReadAll(Sample("three.tar"));
    TBxUnZipper unzipper;
    std::vector<int> progress;
    int changes = 0, loads = 0;
    // Each report must name this unzipper as sender and arrive with abort still false.
    unzipper.OnArchiveProgress = [&](TBxUnZipper& sender, std::uint8_t p, bool& abort) {
        EXPECT_EQ(&sender, &unzipper);
        EXPECT_FALSE(abort);
        progress.push_back(p);
    };
    unzipper.OnChange = [&](TBxUnZipper&) { ++changes; };
    unzipper.OnLoad = [&](TBxUnZipper&) { ++loads; };

    // Loading fires OnLoad once and ends its progress at 100; the list is then cleared so only
    // extraction's reports are compared below.
    unzipper.SetFileName(Sample("three.tar"));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(progress.back(), 100);
    progress.clear();

    // The trailing backslash is dropped from the stored folder, and a folder that does not exist
    // throws and keeps the previous value.
    unzipper.SetBaseDirectory(out + u"\\");
    EXPECT_EQ(unzipper.GetBaseDirectory(), out);
    ExpectCode<EBxNoSuchDirectory>([&] { unzipper.SetBaseDirectory(out + u"\\not-there"); }, 19);
    EXPECT_EQ(unzipper.GetBaseDirectory(), out);

    unzipper.SetExtractOptions({eoCreateDirs, eoRestorePath});
    unzipper.ExtractByMask(u"*.*");
    // Extraction reports steps of a third (33, 66, 100) and then a closing 100, and restores the
    // nested path under the base folder.
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100, 100}));
    EXPECT_EQ(test::ReadAll(out + u"\\docs\\sub\\c.txt"), "charlie\n");

    // Release clears the file name as well as the archive; by this point OnChange has fired twice
    // over the whole sequence.
    unzipper.ReleaseArchive();
    EXPECT_FALSE(unzipper.HasArchive());
    EXPECT_EQ(unzipper.GetFileName(), u"");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(test::ReadAll(Sample("three.tar")), before);
}

// Runs the same extraction twice and deletes the restored folder after each run, so the second run
// has to create it again.
TEST(TBxUnZipper, EachExtractionMakesTheFoldersItNeedsAgain) {
    const std::u16string out = test::FreshDir("unzipper");
    TBxUnZipper unzipper;
    std::vector<std::int32_t> failures;
    unzipper.OnProcessItemFailure = [&](TBxUnZipper&, TBxArchiveItem&, TBxProcessType, TBxErrorClass,
                                        std::int32_t code) { failures.push_back(code); };
    unzipper.SetFileName(Sample("one-folder.tar"));
    unzipper.SetBaseDirectory(out);
    unzipper.SetExtractOptions({eoCreateDirs, eoRestorePath});
    for (int run = 0; run < 2; ++run) {
        unzipper.ExtractByMask(u"*.*");
        // No item may fail in either run; the run number is printed to show which one broke.
        EXPECT_EQ(failures, std::vector<std::int32_t>{}) << run;
        EXPECT_EQ(test::ReadAll(out + u"\\docs\\a.txt"), "alpha\n") << run;
        EXPECT_EQ(test::ReadAll(out + u"\\docs\\b.txt"), "bravo\n") << run;
        // The folder goes between the runs; the second run must not take it as still there.
        std::filesystem::remove_all(test::StdPath(out + u"\\docs"));
    }
}

}  // namespace
}  // namespace hx
