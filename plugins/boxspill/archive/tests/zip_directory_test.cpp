// Recognising a ZIP, finding its end record and loading the central directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// A read-only view of the first `size` bytes of a buffer: one archive image serves every
// comment length without copying it.
class TPrefixStream : public TStream {
public:
    TPrefixStream(const std::vector<std::uint8_t>& bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = pos_ < size_ ? std::min(count, size_ - pos_) : 0;
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
        const std::int64_t base = origin == SeekOrigin::soBeginning ? 0
                                  : origin == SeekOrigin::soCurrent ? static_cast<std::int64_t>(pos_)
                                                                     : static_cast<std::int64_t>(size_);
        pos_ = static_cast<std::size_t>(std::max<std::int64_t>(0, base + offset));
        return static_cast<std::int64_t>(pos_);
    }
    void SetSize(std::int64_t) override {}

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// An empty archive behind a stub far longer than any search distance, with room for the
// longest comment; the comment length is patched in per case.
struct EndRecordImage {
    static constexpr std::size_t kStub = 200000, kRecordAt = kStub;
    std::vector<std::uint8_t> Bytes = std::vector<std::uint8_t>(kStub + 22 + 65535, 'c');
    EndRecordImage() {
        const std::uint8_t record[22] = {'P', 'K', 5, 6};
        std::memcpy(Bytes.data() + kRecordAt, record, sizeof record);
    }
    std::size_t WithComment(std::size_t length) {
        Bytes[kRecordAt + 20] = static_cast<std::uint8_t>(length);
        Bytes[kRecordAt + 21] = static_cast<std::uint8_t>(length >> 8);
        return kRecordAt + 22 + length;
    }
};

TEST(ZipDirectory, EndRecordIsFoundWhateverTheCommentLength) {
    // Every length puts the record somewhere else against the search's block seams.
    EndRecordImage image;
    for (std::size_t length = 0; length <= 65535; ++length) {
        TPrefixStream stream(image.Bytes, image.WithComment(length));
        const std::int64_t at = FindEndOfDirectory(stream);
        if (at != static_cast<std::int64_t>(EndRecordImage::kRecordAt)) {
            ADD_FAILURE() << "comment of " << length << " bytes: record found at " << at;
            break;
        }
        EXPECT_EQ(stream.Position(), at);
    }
}

TEST(ZipDirectory, SignaturesInsideTheCommentDoNotHideTheRecord) {
    struct Case {
        const char* What;
        std::size_t Comment, FalseAt;   // false signature's offset within the comment
        std::uint16_t FalseLength;      // the comment length that follows it
        bool FalseFits;                 // then it is taken: nothing tells it from a record
    } cases[] = {
        {"near the end, its comment too long", 600, 560, 0x7FFF, false},
        {"in the same block as the record", 100, 40, 0x4141, false},
        {"whose comment does fit", 100, 40, 38, true},
    };
    for (const auto& c : cases) {
        EndRecordImage image;
        const std::size_t size = image.WithComment(c.Comment);
        std::uint8_t* fake = image.Bytes.data() + EndRecordImage::kRecordAt + 22 + c.FalseAt;
        const std::uint8_t signature[4] = {'P', 'K', 5, 6};
        std::memcpy(fake, signature, 4);
        fake[20] = static_cast<std::uint8_t>(c.FalseLength);
        fake[21] = static_cast<std::uint8_t>(c.FalseLength >> 8);
        TPrefixStream stream(image.Bytes, size);
        EXPECT_EQ(FindEndOfDirectory(stream),
                  static_cast<std::int64_t>(c.FalseFits ? fake - image.Bytes.data() : EndRecordImage::kRecordAt))
            << c.What;
    }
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
