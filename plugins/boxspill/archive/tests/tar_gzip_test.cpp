/*
 * Tests for the tar and gzip readers, run against fixture archives and against headers built in
 * memory. Extraction loads a fixture and, by default, extracts everything into a fresh folder at
 * once, recording progress and failures. The tests then check listed names, written files, stamps
 * and failure classes. Other tests check that format detection leaves the stream where it was, and
 * that extraction reads exactly the item data and nothing else. UstarHeader builds single tar
 * headers so that a cut-short header can be fed to the reader.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugins/boxspill/archive/BxGzTyp.h"
#include "plugins/boxspill/archive/BxTarTyp.h"
#include "plugins/boxspill/archive/tests/test_support.h"

namespace hx {
namespace {

using test::Fixture;
using test::ReadAll;

// One failure as reported through OnProcessItemFailure, keeping the class and the code apart.
struct Failure {
    std::u16string name;
    TBxErrorClass cls;
    int code;
};

// Loads an archive of the given type from the fixtures and extracts it into a fresh folder.
template <typename Archive>
struct Extraction {
    // The handlers are set before LoadItems so that every progress step and failure is captured.
    // Passing false stops after loading, so a test can catch an error thrown while loading.
    explicit Extraction(const std::string& fixture, bool extract = true)
        : base(test::FreshDir(fixture)), archive(Fixture(fixture)) {
        archive.OnArchiveProgress = [this](TBxArchive&, std::uint8_t p, bool&) { progress.push_back(p); };
        archive.OnProcessItemFailure = [this](TBxArchive&, TBxArchiveItem& item, TBxProcessType, TBxErrorClass cls,
                                              std::int32_t code) { failures.push_back({item.GetStoredName(), cls, code}); };
        archive.LoadItems();
        archive.SetBaseDirectory(base);
        archive.ExtractOptions = {eoCreateDirs, eoRestorePath};
        if (extract) archive.ExtractByMask(u"*.*");
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (int i = 0; i < archive.Count(); ++i) names.push_back(archive.ItemAt(i)->GetStoredName());
        return names;
    }
    // Paths are given with backslashes, relative to the extraction folder.
    std::string Read(const std::u16string& relative) const { return ReadAll(base + u"\\" + relative); }
    bool Exists(const std::u16string& relative) const { return FileExists(base + u"\\" + relative); }

    std::u16string base;
    Archive archive;
    std::vector<int> progress;
    std::vector<Failure> failures;
};

using Tar = Extraction<TBxTarArchive>;
using Gz = Extraction<TBxGzipArchive>;

TEST(TarArchive, ListsAndExtractsTheRegularFiles) {
    Tar t("sample.tar");
    // At 135 characters this name is longer than the 100-byte ustar name field, so the archive
    // stores it through the prefix field.
    const std::u16string deep = u"deep/" + std::u16string(60, u'd') + u"/" + std::u16string(60, u'e') + u"/file.txt";
    EXPECT_EQ(t.Names(), (std::vector<std::u16string>{u"docs/readme.txt", u"docs/empty.txt", u"readonly.txt",
                                                      u"bin.dat", deep}));
    EXPECT_TRUE(t.failures.empty());
    EXPECT_EQ(t.Read(u"docs\\readme.txt").size(), 3000u);
    EXPECT_EQ(t.Read(u"docs\\empty.txt"), "");
    EXPECT_EQ(t.Read(u"readonly.txt"), "read only\n");
    EXPECT_FALSE(test::IsWritable(t.base + u"\\readonly.txt"));
    // 981173106 is 2001-02-03 04:05:06, stamped as local time like every DOS date-time; the
    // read-only file gets its stamp too.
    for (const char16_t* name : {u"docs\\readme.txt", u"readonly.txt"})
        EXPECT_EQ(test::LastWriteSeconds(t.base + u"\\" + name), test::LocalSeconds(2001, 2, 3, 4, 5, 6)) << ToUtf8(name);
    EXPECT_EQ(t.Read(u"bin.dat").size(), 70000u);
    EXPECT_EQ(t.Read(deep.substr(0, 5) + std::u16string(60, u'd') + u"\\" + std::u16string(60, u'e') + u"\\file.txt"),
              "prefixed name\n");
    // The link entry is neither listed nor written; only regular files become items.
    EXPECT_FALSE(t.Exists(u"docs\\link"));
    EXPECT_EQ(t.archive.ItemAt(0)->DosDateTime(), BxUnixSecondsToDos(981173106));

    Tar gnu("gnu.tar");
    EXPECT_EQ(gnu.Names(), (std::vector<std::u16string>{u"sub/one.txt", u"two.bin"}));
    EXPECT_EQ(gnu.Read(u"two.bin").size(), 2304u);
}

TEST(TarArchive, HostileNamesStayInsideOrFail) {
    const std::u16string outside = test::FreshDir("outside");
    Tar t("hostile_names.tar");
    for (const char16_t* name : {u"evil1.txt", u"abs\\evil2.txt", u"win\\evil3.txt", u"a\\evil4.txt",
                                 u"server\\share\\evil5.txt", u"ok.txt"})
        EXPECT_TRUE(t.Exists(name)) << ToUtf8(name);
    std::vector<std::u16string> failed;
    for (const auto& f : t.failures) {
        failed.push_back(f.name);
        EXPECT_EQ(f.cls, TBxErrorClass::ecBoxspill);
        EXPECT_EQ(f.code, 0);
    }
    EXPECT_EQ(failed, (std::vector<std::u16string>{u"CON", u"sub/aux.txt", u"lpt1.log", u"...", u". .",
                                                   u"ads.txt:stream"}));
    EXPECT_FALSE(BxFolderExists(t.base + u"\\sub"));
}

// A header with a bad checksum or a negative size ends the listing and keeps the entries before
// it. A base-256 size is decoded, and the header after that entry is still found.
TEST(TarArchive, CraftedHeadersNeitherLoopNorWalkBackwards) {
    Tar badSum("bad_checksum.tar");
    EXPECT_EQ(badSum.Names(), (std::vector<std::u16string>{u"first.txt"}));

    Tar b256("base256.tar");
    EXPECT_EQ(b256.Names(), (std::vector<std::u16string>{u"b256.txt", u"after.txt"}));
    EXPECT_EQ(b256.Read(u"b256.txt"), "size in base 256\n");
    EXPECT_EQ(b256.Read(u"after.txt"), "after\n");

    Tar negative("negative_size.tar");
    EXPECT_EQ(negative.Names(), (std::vector<std::u16string>{u"first.txt"}));

    // The entry that claims 8 GiB is listed; copying it fails and leaves nothing behind.
    Tar huge("huge_size.tar");
    // 0x1FFFFFFFF is listed as it stands. The copy fails as a filer error, the partial file is
    // removed, and the next entry is still written.
    EXPECT_EQ(huge.archive.ItemAt(1)->GetUnpackedSize(), 0x1FFFFFFFFLL);
    ASSERT_EQ(huge.failures.size(), 1u);
    EXPECT_EQ(huge.failures[0].cls, TBxErrorClass::ecFilerError);
    EXPECT_FALSE(huge.Exists(u"huge.bin"));
    EXPECT_EQ(huge.Read(u"small.txt"), "small\n");

    Tar types("typeflags.tar");
    // Of all the typeflags only the regular file is listed, and the directory entry creates no
    // folder.
    EXPECT_EQ(types.Names(), (std::vector<std::u16string>{u"plain.txt"}));
    EXPECT_EQ(types.Read(u"plain.txt"), "plain\n");
    EXPECT_FALSE(BxFolderExists(types.base + u"\\dir"));

    Tar folders("only_folders.tar");
    EXPECT_EQ(folders.archive.Count(), 0);
    // An archive with no items still reports one progress step of 100.
    EXPECT_EQ(folders.progress, (std::vector<int>{100}));
}

TEST(TarArchive, DatesThatCannotBeConvertedKeepTheData) {
    Tar t("dates.tar");
    EXPECT_TRUE(t.failures.empty());
    EXPECT_EQ(t.Read(u"late.txt"), "late\n");
    EXPECT_EQ(t.Read(u"epoch.txt"), "epoch\n");
    // A stamp that cannot be converted becomes a DOS date-time of 0, and the data is still written
    // without a failure.
    EXPECT_EQ(t.archive.ItemAt(1)->DosDateTime(), 0u);
}

TEST(TarArchive, DetectionNeedsAValidFirstHeader) {
    for (const auto& [name, type] : std::vector<std::pair<std::string, int>>{
             {"sample.tar", 4}, {"gnu.tar", 4}, {"short.tar", 0}, {"single.txt", 0}, {"bad_checksum.tar", 4}}) {
        TFileStream f(Fixture(name), FileMode::fmOpenRead);
        // Detection is judged by the first header alone. It returns the same value for
        // bad_checksum.tar as for a valid tar, and 0 for a short or non-tar file, and it always
        // puts the stream back at 0.
        EXPECT_EQ(DetectTar(f), type) << name;
        EXPECT_EQ(f.Position(), 0);
    }
}

// Counts the bytes read through it.
class CountingStream : public TStream {
public:
    explicit CountingStream(TStream& inner) : inner_(inner) {}
    std::size_t Read(void* b, std::size_t n) override {
        const std::size_t got = inner_.Read(b, n);
        BytesRead += got;
        return got;
    }
    std::size_t Write(const void* b, std::size_t n) override { return inner_.Write(b, n); }
    std::int64_t Seek(std::int64_t o, SeekOrigin origin) override { return inner_.Seek(o, origin); }
    void SetSize(std::int64_t s) override { inner_.SetSize(s); }
    std::size_t BytesRead = 0;

private:
    TStream& inner_;
};

TEST(TarArchive, ExtractionReadsOnlyTheDataFromTheRecordedOffsets) {
    TFileStream file(Fixture("sample.tar"), FileMode::fmOpenRead);
    CountingStream counted(file);
    TBxTarArchive tar(counted, u"sample.tar");
    tar.LoadItems();
    tar.SetBaseDirectory(test::FreshDir("offsets"));
    tar.ExtractOptions = {eoCreateDirs, eoRestorePath};
    // The counter is reset after LoadItems, so header reads are excluded. Equality with the sum of
    // the item sizes then means extraction seeks to each recorded offset and reads no header or
    // padding bytes.
    counted.BytesRead = 0;
    tar.ExtractByMask(u"*.*");
    std::size_t data = 0;
    for (int i = 0; i < tar.Count(); ++i) data += static_cast<std::size_t>(tar.ItemAt(i)->GetUnpackedSize());
    EXPECT_EQ(counted.BytesRead, data);
}

// A ustar header of an empty regular file whose checksum covers its first `covered` bytes.
std::array<std::uint8_t, kTarBlock> UstarHeader(const std::string& name, const std::string& prefix,
                                                std::size_t covered) {
    // Field offsets follow the ustar layout: name at 0, mode at 100, size at 124, mtime at 136,
    // checksum at 148, typeflag at 156, magic and version at 257, and prefix at 345.
    std::array<std::uint8_t, kTarBlock> h{};
    std::memcpy(&h[0], name.data(), name.size());
    std::memcpy(&h[100], "0000644", 7);
    std::memcpy(&h[124], "00000000000", 11);
    std::memcpy(&h[136], "00000000000", 11);
    h[156] = '0';
    std::memcpy(&h[257], "ustar\0" "00", 8);
    std::memcpy(&h[345], prefix.data(), prefix.size());
    // The checksum field itself counts as eight spaces (256). For example, covered = 345 sums
    // every byte before the prefix and none of the prefix.
    unsigned sum = 8 * ' ';
    for (std::size_t i = 0; i < covered; ++i)
        if (i < 148 || i >= 156) sum += h[i];
    // This writes six octal digits and a NUL into bytes 148 to 154, and byte 155 stays zero.
    std::snprintf(reinterpret_cast<char*>(&h[148]), 8, "%06o", sum);
    return h;
}

TEST(TarArchive, AHeaderCutShortTakesNothingFromTheOneBefore) {
    // The second header ends inside its prefix field, which has no terminating zero in the bytes
    // that were read.
    const auto first = UstarHeader("first.txt", std::string(155, 'q'), kTarBlock);
    // Only 400 bytes of this header are written, so 400 - 345 = 55 bytes of its 60-byte prefix
    // reach the reader.
    const auto cut = UstarHeader("cut.txt", std::string(60, 'p'), 345);
    TMemoryStream tar;
    tar.WriteBuffer(first.data(), first.size());
    tar.WriteBuffer(cut.data(), 400);
    tar.SetPosition(0);
    TBxTarArchive archive(tar, u"cut.tar");
    archive.LoadItems();
    ASSERT_EQ(archive.Count(), 2);
    // The 155-byte prefix fills its field completely, so the reader must stop at the field's end
    // rather than at a NUL.
    EXPECT_EQ(archive.ItemAt(0)->GetStoredName(), std::u16string(155, u'q') + u"/first.txt");
    // Only the 55 'p' bytes that were read form the prefix, and no leftover 'q' bytes from the
    // first header may follow them.
    EXPECT_EQ(archive.ItemAt(1)->GetStoredName(), std::u16string(55, u'p') + u"/cut.txt");
}

TEST(GzipArchive, OneItemNamedByItsHeader) {
    Gz single("single.txt.gz");
    EXPECT_EQ(single.Names(), (std::vector<std::u16string>{u"single.txt"}));
    EXPECT_EQ(single.Read(u"single.txt"), ReadAll(Fixture("single.txt")));
    EXPECT_EQ(single.archive.ItemAt(0)->GetUnpackedSize(), 50000);
    EXPECT_EQ(single.archive.ItemAt(0)->DosDateTime(), BxUnixSecondsToDos(981173106));
    EXPECT_EQ(single.progress, (std::vector<int>{100, 100, 100}));

    Gz noname("noname.gz");
    // A header with no name, or an empty one, gives the item the name "unknown".
    EXPECT_EQ(noname.Read(u"unknown"), ReadAll(Fixture("single.txt")));
    Gz empty("empty_name.gz");
    EXPECT_EQ(empty.Read(u"unknown"), "empty name\n");
    Gz flags("all_flags.gz");
    EXPECT_EQ(flags.Read(u"flags.txt"), "all header fields\n");
    Gz late("late_mtime.gz");
    EXPECT_EQ(late.Read(u"late.txt"), "after 2038\n");
    EXPECT_EQ(late.archive.ItemAt(0)->DosDateTime(), BxUnixSecondsToDos(0xF0000000LL));
    Gz up("traversal.gz");
    // A climbing name in the header is reduced so the file still lands inside the base folder.
    EXPECT_EQ(up.Read(u"up.txt"), "up\n");
    Gz padded("zero_padded.gz");
    EXPECT_EQ(padded.Read(u"padded.txt"), "padded\n");
    EXPECT_TRUE(padded.failures.empty());

    Gz tgz("sample.tgz");
    // A .tgz is extracted as one tar file and is not unpacked any further.
    EXPECT_EQ(tgz.Read(u"sample.tar"), ReadAll(Fixture("sample.tar")));
}

TEST(GzipArchive, EveryMemberIsWrittenAndChecked) {
    Gz multi("multi.gz");
    const std::string data = multi.Read(u"unknown");
    EXPECT_EQ(data.substr(0, 13), "first member\n");
    // The members are joined into one output of 13 + 20000 bytes, and each member is checked.
    EXPECT_EQ(data.size(), 13u + 20000u);
    EXPECT_TRUE(multi.failures.empty());

    for (const char* name : {"bad_crc.gz", "bad_size.gz"}) {
        Gz bad(name);
        ASSERT_EQ(bad.failures.size(), 1u) << name;
        EXPECT_EQ(bad.failures[0].cls, TBxErrorClass::ecBoxspill);
        EXPECT_EQ(bad.failures[0].code, 23);
        // A member whose trailer does not match is reported as a Boxspill failure after its data
        // is written, and the data is kept. A truncated member is reported as another class and
        // leaves no file.
        EXPECT_EQ(bad.Read(u"unknown").size(), 1300u) << "the written data stays";
    }

    Gz cut("truncated.gz");
    ASSERT_EQ(cut.failures.size(), 1u);
    EXPECT_EQ(cut.failures[0].cls, TBxErrorClass::ecOther);
    EXPECT_FALSE(cut.Exists(u"cut.txt"));
}

TEST(GzipArchive, CorruptHeadersEndTheLoad) {
    try {
        Gz endless("endless_name.gz", false);
        // FAIL is reached only if the load does not throw.
        FAIL();
    } catch (const EBxGzipInvalid& e) {
        EXPECT_EQ(e.ErrorCode, 400);
    }
}

TEST(GzipArchive, DetectionInflatesOnlyTheStartOfTheMember) {
    for (const auto& [name, type] : std::vector<std::pair<std::string, int>>{
             {"sample.tgz", 6}, {"single.txt.gz", 5}, {"tiny.gz", 5}, {"sample.tar", 0}, {"stored.gz", 5}}) {
        TFileStream f(Fixture(name), FileMode::fmOpenRead);
        CountingStream counted(f);
        // Starting at 7 checks that detection reads from the current position and restores it
        // afterwards, not just resets it to 0.
        counted.SetPosition(7);
        EXPECT_EQ(DetectGzip(counted), type) << name;
        EXPECT_EQ(counted.Position(), 7);
        // The bound on bytes read makes sure detection stops after the start of the member, even
        // for the tgz that holds a 70000-byte item.
        EXPECT_LT(counted.BytesRead, 70000u) << name;
    }
}

}  // namespace
}  // namespace hx
