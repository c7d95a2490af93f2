// Recognising a ZIP, finding its end record and loading the central directory.
#include <gtest/gtest.h>

#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/tests/zip_support.h"

namespace hx::test {
namespace {

TEST(ZipDirectory, TypeDetectionAndEndRecordSearch) {
    struct Case {
        const char* File;
        int Type;
    } cases[] = {
        {"basic.zip", 1}, {"comment1.zip", 1}, {"false-end.zip", 1}, {"sfx.zip", 1},
        {"tiny.zip", 0},  {"empty.zip", 0},    {"spanned-marker.zip", 2},
    };
    for (const auto& c : cases) {
        TFileStream f(ZipFixture(c.File), FileMode::fmOpenRead);
        if (f.Size() > 4) f.SetPosition(3);
        EXPECT_EQ(DetectZipType(f), c.Type) << c.File;
        EXPECT_EQ(f.Position(), f.Size() > 4 ? 3 : 0) << c.File;
    }
    // The false signature in the comment cannot be the record: its comment would not fit.
    TFileStream f(ZipFixture("false-end.zip"), FileMode::fmOpenRead);
    const std::int64_t at = FindEndOfDirectory(f);
    TBxZipDirectoryFileFooter footer;
    footer.ReadFrom(f);
    EXPECT_EQ(at + 22 + footer.Comment.size(), static_cast<std::size_t>(f.Size()));
    EXPECT_EQ(footer.EntryCount, 2);
}

TEST(ZipDirectory, LoadsItemsWithTheirValues) {
    ZipRun run(ZipFixture("sfx.zip"));
    run.Load();
    ASSERT_EQ(run.Archive->Count(), 2);
    const TBxZipItem& b = run.Archive->ZipItemAt(1);
    EXPECT_EQ(b.GetStoredName(), u"b.txt");
    EXPECT_EQ(b.CompressionMethod(), 8);
    EXPECT_EQ(b.GetUnpackedSize(), 3000);
    EXPECT_EQ(b.GetModDate(), 0x5A21);
    EXPECT_EQ(run.LoadProgress.back(), 100);
    // A stub in front of the data: offsets count from the start of the file.
    run.ExtractAll();
    EXPECT_TRUE(run.Failures.empty());
    EXPECT_EQ(ReadAll(run.Out("a.txt")), "alpha\n");
}

TEST(ZipDirectory, NamesAndFolders) {
    ZipRun run(ZipFixture("names.zip"));
    run.Load();
    ASSERT_EQ(run.Archive->Count(), 6);
    auto name = [&](int i) { return run.Archive->ItemAt(i)->GetStoredName(); };
    EXPECT_EQ(name(0), u"\u00FCber.txt");  // OEM 437 of an MS-DOS host
    EXPECT_EQ(name(1), u"\u0081x.txt");  // ANSI 1252 of any other host
    EXPECT_EQ(name(2), u"gr\u00FC\u00DFe.txt");  // flag bit 11: UTF-8
    EXPECT_EQ(name(3), u"\u00FCbad.txt");  // not UTF-8 after all: the host's rule
    EXPECT_FALSE(run.Archive->ItemAt(0)->GetIsFolder());
    EXPECT_TRUE(run.Archive->ItemAt(4)->GetIsFolder());
    EXPECT_TRUE(run.Archive->ItemAt(5)->GetIsFolder());
}

TEST(ZipDirectory, ProgressStaysWithinZeroToHundred) {
    // An end record announcing no entries, and one announcing fewer than there are.
    for (const char* file : {"count-zero.zip", "count-small.zip"}) {
        ZipRun run(ZipFixture(file));
        run.Load();
        EXPECT_GE(run.Archive->Count(), 2) << file;
        ASSERT_FALSE(run.LoadProgress.empty());
        for (int p : run.LoadProgress) EXPECT_LE(p, 100) << file;
        EXPECT_EQ(run.LoadProgress.front(), 100) << file;
    }
}

TEST(ZipDirectory, CorruptAndEmptyArchives) {
    struct Case {
        const char* File;
        int Code;  // -1: loads; else the code of the EBxException
        int Items;
    } cases[] = {
        {"offset-past-end.zip", 28, 0},      // entries announced, directory beyond the file
        {"offset-past-end-empty.zip", -1, 0},
        {"empty.zip", -1, 0},
        {"tiny.zip", 28, 0},
        {"zip64-end.zip", 28, 0},            // the Zip64 records are not central records
        {"disk-beyond.zip", 28, 0},          // a directory on a volume after the last one
    };
    for (const auto& c : cases) {
        ZipRun run(ZipFixture(c.File));
        if (c.Code < 0) {
            EXPECT_NO_THROW(run.Load()) << c.File;
        } else {
            try {
                run.Load();
                ADD_FAILURE() << c.File << " loaded";
            } catch (const EBxException& e) {
                EXPECT_EQ(e.ErrorCode, c.Code) << c.File;
            }
        }
        if (c.Code < 0) {
            EXPECT_EQ(run.Archive->Count(), c.Items) << c.File;
        }
    }
}

TEST(ZipDirectory, AbortDuringTheLoadInvalidatesTheArchive) {
    ZipRun run(ZipFixture("basic.zip"));
    run.Archive->OnArchiveProgress = [](TBxArchive&, std::uint8_t, bool& abort) { abort = true; };
    try {
        run.Load();
        FAIL() << "loaded";
    } catch (const EBxException& e) {
        EXPECT_EQ(e.ErrorCode, 9);
    }
    EXPECT_EQ(run.Archive->GetArchiveState(), TBxArchiveState::stInvalid);
}

}  // namespace
}  // namespace hx::test
