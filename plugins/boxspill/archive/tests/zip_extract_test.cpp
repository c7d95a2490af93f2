// Extracting entries to files: every method, the CRC check, refused entries, the temporary
// file, time stamps and attributes.
#include <gtest/gtest.h>

#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/tests/zip_support.h"

namespace hx::test {
namespace {

TEST(ZipExtract, HeaderCasesAndTheirCodes) {
    const int tempBefore = TempFileCount();
    ZipRun run(ZipFixture("headers.zip"));
    run.Load();
    run.ExtractAll();
    // These are each header entry's expected failure code, 0 for none, and whether its output file
    // remains. Codes 1 and 2 refuse the entry without leaving a file, while code 23 leaves the
    // written data.
    struct Case {
        const char* Name;
        int Code;         // 0: extracted without failure
        bool FileStays;
    } cases[] = {
        {"version22.txt", 1, false},
        {"unix20.txt", 0, true},        // host 3, version 2.0
        {"method12.txt", 2, false},
        {"badcrc.txt", 23, true},       // reported, the data stays
        {"overrun.txt", 23, true},      // more data than declared: cut at the declared size
        {"method-0108.txt", 0, true},   // the method's low byte
        {"readonly-dos.txt", 0, true},
        {"unix-mode.txt", 0, true},
    };
    for (const auto& c : cases) {
        const Failure* f = run.FailureOf(c.Name);
        EXPECT_EQ(f ? f->Code : 0, c.Code) << c.Name;
        EXPECT_EQ(FileExists(run.Out(c.Name)), c.FileStays) << c.Name;
    }
    // badcrc.txt keeps its 7 bytes, overrun.txt is cut to the 100 declared bytes, and
    // method-0108.txt decodes fully by its low byte.
    EXPECT_EQ(ReadAll(run.Out("badcrc.txt")), "payload");
    EXPECT_EQ(ReadAll(run.Out("overrun.txt")), ReadAll(ZipFixture("plain.txt")).substr(0, 100));
    EXPECT_EQ(ReadAll(run.Out("method-0108.txt")), ReadAll(ZipFixture("plain.txt")));
    // A DOS host's read-only attribute applies; a Unix host's mode bits are not attributes.
    EXPECT_FALSE(IsWritable(run.Out("readonly-dos.txt")));
    EXPECT_TRUE(IsWritable(run.Out("unix-mode.txt")));
    // None of the cases may leave a temporary file.
    EXPECT_EQ(TempFileCount(), tempBefore);
}

TEST(ZipExtract, CrcMismatchWithoutFailureEventRaises) {
    ZipRun run(ZipFixture("headers.zip"));
    run.Load();
    run.Archive->OnProcessItemFailure = nullptr;
    TMemoryStream out;
    // With no failure handler, the mismatch is thrown as EBxZipBadCRC, after all 7 bytes of
    // "payload" have reached the stream.
    EXPECT_THROW(ExtractZipEntryToStream(*run.Archive, run.Archive->ZipItemAt(run.Index("badcrc.txt")), out), EBxZipBadCRC);
    EXPECT_EQ(out.Size(), 7);
}

TEST(ZipExtract, TimeStampOfTheEntry) {
    ZipRun run(ZipFixture("basic.zip"));
    run.Load();
    run.ExtractAll();
    // 0x5A21 0x6000: 2025-01-01 12:00:00, local time.
    EXPECT_EQ(LastWriteSeconds(run.Out("a.txt")), LocalSeconds(2025, 1, 1, 12, 0, 0));
}

TEST(ZipExtract, StoredEntryStopsAtItsCompressedSize) {
    ZipRun run(ZipFixture("stored-short.zip"));
    run.Load();
    run.ExtractAll();
    // The stored entry stops after its 10 compressed bytes, "0123456789", and the short result
    // fails with 23.
    ASSERT_NE(run.FailureOf("short.txt"), nullptr);
    EXPECT_EQ(run.FailureOf("short.txt")->Code, 23);
    EXPECT_EQ(ReadAll(run.Out("short.txt")), "0123456789");
}

TEST(ZipExtract, Deflate64WithRepeatsBeyondThirtyTwoKilobytes) {
    ZipRun run(ZipFixture("deflate64.zip"));
    run.Load();
    // Method 9 is Deflate64: far.bin's 300000 bytes use repeats beyond 32 KB, and plain.txt must
    // still come out intact.
    ASSERT_EQ(run.Archive->ZipItemAt(run.Index("far.bin")).CompressionMethod(), 9);
    run.ExtractAll();
    EXPECT_TRUE(run.Failures.empty());
    EXPECT_EQ(ReadAll(run.Out("far.bin")).size(), 300000u);
    EXPECT_EQ(ReadAll(run.Out("plain.txt")), ReadAll(ZipFixture("plain.txt")));
}

TEST(ZipExtract, Zip64EntryFailsCleanly) {
    ZipRun run(ZipFixture("zip64-entry.zip"));
    run.Load();
    run.ExtractAll();
    ASSERT_EQ(run.Failures.size(), 1u);
    // A Zip64 entry is refused with code 1, and no output file is made.
    EXPECT_EQ(run.Failures[0].Code, 1);
    EXPECT_FALSE(FileExists(run.Out("big.txt")));
}

TEST(ZipExtract, RefusedEntryLeavesAnExistingFileAndNoTemporaryFile) {
    const int tempBefore = TempFileCount();
    ZipRun run(ZipFixture("crypt-stored.zip"));
    run.Load();
    // Three wrong answers use up the retries. The refused entry must keep the file already there
    // and leave no temporary file.
    ASSERT_TRUE(WrongAnswersFail(run, "plain.txt", {"wrong"}));
    WriteAll(run.Out("plain.txt"), "keep me");
    run.Answers = {"wrong", "wrong", "wrong"};
    run.ExtractAll();
    ASSERT_NE(run.FailureOf("plain.txt"), nullptr);
    EXPECT_EQ(ReadAll(run.Out("plain.txt")), "keep me");
    EXPECT_EQ(TempFileCount(), tempBefore);
}

TEST(ZipExtract, ProgressAbortEndsTheEntryAndInvalidatesTheArchive) {
    ZipRun run(ZipFixture("crypt-deflate.zip"));
    run.Load();
    run.Archive->Password = "secret";
    // Aborting from the item progress fails the entry with 9, leaves no output file and makes the
    // whole archive invalid.
    run.Archive->OnArchiveItemProgress = [](TBxArchive&, TBxArchiveItem*, std::uint8_t, bool& abort) { abort = true; };
    run.Archive->SetBaseDirectory(run.Dest);
    run.Archive->ExtractItem(run.Index("big.txt"));
    ASSERT_NE(run.FailureOf("big.txt"), nullptr);
    EXPECT_EQ(run.FailureOf("big.txt")->Code, 9);
    EXPECT_FALSE(FileExists(run.Out("big.txt")));
    EXPECT_EQ(run.Archive->GetArchiveState(), TBxArchiveState::stInvalid);
}

TEST(ZipExtract, WithoutAnExtractionRoutine) {
    ZipRun run(ZipFixture("basic.zip"));
    run.Load();
    // Without an extraction routine, each of the two entries fails, the first with code 3.
    run.Archive->ExtractRoutine = nullptr;
    run.ExtractAll();
    ASSERT_EQ(run.Failures.size(), 2u);
    EXPECT_EQ(run.Failures[0].Code, 3);
}

}  // namespace
}  // namespace hx::test
