// Split sets: the volume-name rule, loading and extracting across volumes, missing volumes,
// the span stream's moves and the prompts for volumes.
#include <gtest/gtest.h>

#include <filesystem>

#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/tests/zip_support.h"

namespace hx::test {
namespace {

TEST(ZipVolumes, VolumeNames) {
    struct Case {
        const char16_t* Name;
        std::uint32_t Value;
        const char16_t* Expected;
    } cases[] = {
        {u"C:\\a\\b.zip", 0, u"C:\\a\\b.z01"},   {u"C:\\a\\b.zip", 98, u"C:\\a\\b.z99"},
        {u"C:\\a\\b.zip", 99, u"C:\\a\\b.z100"},  // no wrap to .z00
        {u"C:\\a\\b.ZIP", 4, u"C:\\a\\b.Z05"},   {u"C:\\a\\b", 2, u"C:\\a\\b.03"},
        {u"C:\\a\\b.", 2, u"C:\\a\\b.03"},       {u"C:\\a\\b.z01", 2, u"C:\\a\\b.z03"},
        {u"C:\\a.d\\b", 0, u"C:\\a.d\\b.01"},   {u"C:\\a\\b.zip", 65535, u"C:\\a\\b.z65536"},
    };
    for (const auto& c : cases) {
        std::u16string name = c.Name;
        MakeVolumeName(name, c.Value);
        EXPECT_EQ(name, c.Expected) << ToUtf8(c.Name) << " " << c.Value;
    }
}

TEST(ZipVolumes, SplitSetLoadsAndExtractsAcrossVolumes) {
    ZipRun run(ZipFixture("split.zip"));
    run.Load();
    EXPECT_TRUE(run.Archive->MultiVolume);
    EXPECT_TRUE(run.Archive->NumberedVolumes);
    EXPECT_EQ(run.Archive->DirectoryEnd.DiskNumber, 3);
    run.ExtractAll();
    EXPECT_TRUE(run.Failures.empty());
    EXPECT_EQ(ReadAll(run.Out("plain.txt")), ReadAll(ZipFixture("plain.txt")));
    EXPECT_EQ(ReadAll(run.Out("noise.bin")).size(), 200000u);
    EXPECT_EQ(ReadAll(run.Out("big.txt")).size(), 70000u);

    // Entries in reverse order: each one starts on the volume it names, wherever the stream was.
    ZipRun again(ZipFixture("split.zip"));
    again.Load();
    again.Archive->SetBaseDirectory(again.Dest);
    for (int i = again.Archive->Count() - 1; i >= 0; --i) again.Archive->ExtractItem(i);
    EXPECT_TRUE(again.Failures.empty());
    EXPECT_EQ(ReadAll(again.Out("noise.bin")), ReadAll(run.Out("noise.bin")));
}

TEST(ZipVolumes, SetOpenedAtItsFirstVolume) {
    // The end record is searched volume by volume: set.z02, set.z03, set.z04.
    ZipRun run(ZipFixture("span-first/set.zip"));
    run.Load();
    EXPECT_TRUE(run.Archive->OpenedAtFirstVolume);
    EXPECT_EQ(run.Archive->DirectoryEnd.DiskNumber, 3);
    run.ExtractAll();
    EXPECT_TRUE(run.Failures.empty());
    EXPECT_EQ(ReadAll(run.Out("big.txt")).size(), 70000u);

    ZipRun gap(ZipFixture("span-first-gap/set.zip"));
    try {
        gap.Load();
        FAIL() << "loaded without set.z03";
    } catch (const EBxException& e) {
        EXPECT_EQ(e.ErrorCode, 25);
    }
}

TEST(ZipVolumes, MissingVolumeFailsItsEntries) {
    ZipRun run(ZipFixture("split-gap/split.zip"));
    run.Load();
    run.ExtractAll();
    // plain.txt lies on the first volume; noise.bin runs through the missing second one.
    EXPECT_EQ(run.FailureOf("plain.txt"), nullptr);
    ASSERT_NE(run.FailureOf("noise.bin"), nullptr);
    EXPECT_EQ(run.FailureOf("noise.bin")->Code, 25);
    EXPECT_FALSE(FileExists(run.Out("noise.bin")));
}

TEST(ZipVolumes, NoEntryWritesAVolumeUnderAnotherName) {
    // A copy of the set, with two targets that are second names of its files: plain.txt (first
    // entry, on the first volume) of split.z03, which nothing has opened yet, and big.txt of the
    // archive itself.
    const std::u16string set = FreshDir("own-volumes");
    const char* volumes[] = {"split.z01", "split.z02", "split.z03", "split.zip"};
    for (const char* v : volumes)
        std::filesystem::copy_file(StdPath(ZipFixture(v)), StdPath(set + u"\\" + Ascii(v)));
    ZipRun run(set + u"\\split.zip");
    std::filesystem::create_hard_link(StdPath(set + u"\\split.z03"), StdPath(run.Out("plain.txt")));
    std::filesystem::create_hard_link(StdPath(set + u"\\split.zip"), StdPath(run.Out("big.txt")));
    run.Load();
    run.ExtractAll();

    ASSERT_EQ(run.Failures.size(), 2u);
    for (const auto& [f, name] : {std::pair{run.Failures[0], "plain.txt"}, std::pair{run.Failures[1], "big.txt"}}) {
        EXPECT_EQ(f.Name, name);
        EXPECT_EQ(f.ErrorClass, TBxErrorClass::ecBoxspill);  // the error of a target that cannot be made
        EXPECT_EQ(f.Code, 0);
    }
    for (const char* v : volumes) EXPECT_EQ(ReadAll(set + u"\\" + Ascii(v)), ReadAll(ZipFixture(v))) << v;
    EXPECT_EQ(ReadAll(run.Out("noise.bin")).size(), 200000u);
}

TEST(ZipVolumes, SpanStreamMovesOnAndStopsAtTheLastVolume) {
    TBxSpanStream s(ZipFixture("split.z01"), false);
    std::vector<std::u16string> asked;
    s.OnRequestImage = [&](TBxSpanStream&, int n, std::u16string& name, bool&) {
        MakeVolumeName(name, static_cast<std::uint32_t>(n));
        if (!FileExists(name)) name = ZipFixture("split.zip");
        asked.push_back(name);
    };
    s.LastVolume = 3;
    const std::int64_t first = s.Size();
    s.Seek(-4, SeekOrigin::soEnd);
    char buf[10];
    EXPECT_EQ(s.Read(buf, 10), 4u);  // what the volume still holds
    EXPECT_EQ(s.Read(buf, 10), 10u);  // then the next volume
    EXPECT_TRUE(s.MovedOn);
    EXPECT_EQ(s.VolumeCount, 1);
    // Back across the start of the volume.
    s.Seek(-20, SeekOrigin::soCurrent);
    EXPECT_EQ(s.VolumeCount, 0);
    EXPECT_EQ(s.Position(), first - 10);
    s.Seek(0, SeekOrigin::soEnd);
    std::string rest;
    for (std::size_t n; (n = s.Read(buf, sizeof buf)) > 0;) rest.append(buf, n);
    EXPECT_EQ(s.VolumeCount, 3);
    EXPECT_EQ(asked.back(), ZipFixture("split.zip"));
    const std::size_t calls = asked.size();
    EXPECT_EQ(s.Read(buf, 10), 0u);  // the last volume ends the set: no request, no cycle
    EXPECT_EQ(asked.size(), calls);

    TBxSpanStream stay(ZipFixture("split.z01"), false);
    stay.StayOnVolume = true;
    EXPECT_EQ(stay.Seek(100, SeekOrigin::soEnd), stay.Size());
    EXPECT_EQ(stay.Read(buf, 10), 0u);

    EXPECT_THROW(TBxSpanStream(u"relative\\name.zip", false), EBxException);
}

TEST(ZipVolumes, PromptsGoThroughTheReplaceablePromptFunction) {
    std::vector<std::u16string> texts;
    int answer = 2;
    TBxPromptFunction saved = BxVolumePrompt();
    BxVolumePrompt() = [&](const std::u16string& text, const std::u16string& caption, unsigned flags) {
        texts.push_back(caption + u": " + text);
        EXPECT_EQ(flags & 0x2000u, 0x2000u);  // task-modal
        return answer;
    };
    // A volume stream of an archive that is not a numbered set asks for its next span.
    ZipRun run(ZipFixture("split.zip"));
    run.Load();
    run.Archive->NumberedVolumes = false;
    run.Archive->OpenVolume(0);
    TStream& s = run.Archive->ArchiveData();
    s.Seek(0, SeekOrigin::soEnd);
    char c;
    try {
        s.Read(&c, 1);
        ADD_FAILURE() << "moved on without an answer";
    } catch (const EBxException& e) {
        EXPECT_EQ(e.ErrorCode, 9);
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"Image file name: Insert span number 1 of the spanned file set");

    // On a removable drive every volume is a disk under the same name, asked for by number.
    run.Archive->RemovableDrive = true;
    EXPECT_THROW(run.Archive->OpenVolume(0), EBxUserAbort);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], u"Insert floppy: Insert disk number 1 of the spanned disk set");
    answer = 1;
    run.Archive->OpenVolume(0);
    TStream& disk = run.Archive->ArchiveData();
    disk.Seek(0, SeekOrigin::soEnd);
    EXPECT_EQ(disk.Read(&c, 1), 1u);  // the same file again, as the next disk
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3], u"Insert floppy: Insert disk number 2 of the spanned disk set");
    BxVolumePrompt() = saved;
}

}  // namespace
}  // namespace hx::test
