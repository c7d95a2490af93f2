/*
 * Tests for the archive base class's extract loop and its item list, using a stub archive whose
 * items come from a list of names instead of from a stream. Each test builds one through Open,
 * runs a mask-driven extraction into a fresh folder, and checks the recorded targets, failures and
 * progress. Together the tests show how stored names become paths under the base folder, how
 * options shape folders and paths, and which errors skip one item and which end the loop.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "plugins/boxspill/archive/BxArcTyp.h"
#include "plugins/boxspill/archive/tests/test_support.h"

namespace hx {
namespace {

// An archive whose items are names only: extracting one writes its stored name into the target,
// and a name starting with "fail" fails with a read error.
class TNameArchive : public TBxArchive {
public:
    // Items come from names_ in ReadDirectory, not from the stream handed to the base class.
    explicit TNameArchive(std::vector<std::pair<std::u16string, bool>> names)
        : TBxArchive(empty_, u"names"), names_(std::move(names)) {}

    std::vector<std::u16string> Targets;
    // Each failure is recorded as the item's stored name and one int (see Watch).
    std::vector<std::pair<std::u16string, int>> Failures;
    std::vector<int> Progress;

    // Boxspill-class failures keep their code, and any other class is stored as -1 minus the class
    // value, so one int tells a Boxspill code such as 0 apart from a filer or other error.
    void Watch() {
        OnProcessItemFailure = [this](TBxArchive&, TBxArchiveItem& item, TBxProcessType, TBxErrorClass cls,
                                      std::int32_t code) {
            Failures.emplace_back(item.GetStoredName(), cls == TBxErrorClass::ecBoxspill ? code : -1 - int(cls));
        };
        OnArchiveProgress = [this](TBxArchive&, std::uint8_t p, bool&) { Progress.push_back(p); };
    }

protected:
    void ReadDirectory() override {
        for (const auto& [name, folder] : names_) {
            auto* item = new TBxArchiveItem;
            item->StoredName = name;
            item->SetIsFolder(folder);
            EntryList.Append(item);
        }
    }
    // The "fail" prefix lets a test make one item fail mid-loop with a read error.
    void ExtractItemToFile(int index, const std::u16string& target) override {
        const std::u16string name = ItemAt(index)->GetStoredName();
        if (name.starts_with(u"fail")) throw EReadError(u"short read");
        Targets.push_back(target);
        // A target ending in a backslash is a folder, so it is recorded but no file is written.
        if (!target.ends_with(u"\\")) test::WriteAll(target, ToUtf8(name));
    }
    void ExtractItemToStream(int, TStream&) override {}

private:
    TMemoryStream empty_;
    std::vector<std::pair<std::u16string, bool>> names_;
};

// By default paths are restored and missing folders are created; the recorders are installed only
// after the items are loaded.
std::unique_ptr<TNameArchive> Open(std::vector<std::pair<std::u16string, bool>> names, const std::u16string& base,
                                   TBxExtractOptions options = {eoCreateDirs, eoRestorePath}) {
    auto a = std::make_unique<TNameArchive>(std::move(names));
    a->LoadItems();
    a->SetBaseDirectory(base);
    a->ExtractOptions = options;
    a->Watch();
    return a;
}

TEST(ExtractLoop, TargetsStayBelowTheBaseFolder) {
    const std::u16string base = test::FreshDir("targets");
    auto a = Open({{u"../../boot.ini", false},
                   {u"C:\\Windows\\win.ini", false},
                   {u"\\\\server\\share\\f.txt", false},
                   {u"docs/a/b.txt", false},
                   {u"a\\..\\..\\..\\up.txt", false},
                   {u"docs/", true},
                   {u"../..", false},
                   {u"./.", false}},
                  base);
    a->ExtractByMask(u"*.*");
    EXPECT_EQ(a->Targets, (std::vector<std::u16string>{base + u"\\boot.ini", base + u"\\Windows\\win.ini",
                                                       base + u"\\server\\share\\f.txt", base + u"\\docs\\a\\b.txt",
                                                       base + u"\\a\\up.txt", base + u"\\docs\\"}));
    EXPECT_TRUE(BxFolderExists(base + u"\\docs\\a"));
    EXPECT_TRUE(a->Failures.empty());
}

// Device names (even with an extension or trailing space), names made only of dots or spaces,
// stream suffixes and embedded NULs are expected to fail one by one with Boxspill code 0 while the
// loop goes on.
TEST(ExtractLoop, NamesThatCannotBecomeFilesFailWithCodeZeroAndWriteNothing) {
    const std::u16string base = test::FreshDir("unsafe");
    const std::vector<std::u16string> bad = {u"CON",         u"sub/aux.txt", u"Nul.tar.gz", u"com1",  u"LPT9.log",
                                             u"con .txt",    u"...",         u"dir/. ./f",  u" ",     u"ads.txt:zone",
                                             std::u16string(u"nul\0byte", 8)};
    std::vector<std::pair<std::u16string, bool>> names;
    for (const auto& n : bad) names.emplace_back(n, false);
    names.emplace_back(u"COM10.txt", false);  // not a device
    names.emplace_back(u"console.txt", false);
    auto a = Open(names, base);
    a->ExtractByMask(u"*.*");
    ASSERT_EQ(a->Failures.size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(a->Failures[i].first, bad[i]);
        EXPECT_EQ(a->Failures[i].second, 0);
    }
    EXPECT_EQ(a->Targets, (std::vector<std::u16string>{base + u"\\COM10.txt", base + u"\\console.txt"}));
    // The folder "sub" must not exist, so the name is rejected before any folder on its path is
    // created.
    EXPECT_FALSE(BxFolderExists(base + u"\\sub"));
}

TEST(ExtractLoop, OptionsDecideFoldersAndPaths) {
    const std::u16string base = test::FreshDir("options");
    // Without eoRestorePath only the last name part is kept, so "docs/a/b.txt" lands directly in
    // base and the folder entry gives no target.
    auto flat = Open({{u"docs/a/b.txt", false}, {u"docs/", true}}, base, {eoCreateDirs});
    flat->ExtractByMask(u"*.*");
    EXPECT_EQ(flat->Targets, (std::vector<std::u16string>{base + u"\\b.txt"}));

    // Without eoCreateDirs folders are not offered, and a missing folder ends the loop.
    auto strict = Open({{u"docs/", true}, {u"new/x.txt", false}, {u"y.txt", false}}, base, {eoRestorePath});
    // "new\" does not exist and may not be created, so the throw comes before "y.txt" is reached.
    EXPECT_THROW(strict->ExtractByMask(u"*.*"), EBxNoSuchDirectory);
    EXPECT_TRUE(strict->Targets.empty());
}

TEST(ExtractLoop, ProgressFailuresAndTheirEffectOnTheLoop) {
    const std::u16string base = test::FreshDir("progress");
    auto a = Open({{u"fail.txt", false}, {u"b.txt", false}, {u"c.doc", false}}, base);
    a->ExtractMatching(u" *.txt ; *.doc ", u"");
    // Progress is expected as the truncated percentage after each item, plus a final 100. With
    // three items that is 1*100/3 = 33, then 66, then 100, then 100.
    EXPECT_EQ(a->Progress, (std::vector<int>{33, 66, 100, 100}));
    // The read error of "fail.txt" is reported as a filer error and skipped, so the other two
    // items are still written.
    EXPECT_EQ(a->Failures, (std::vector<std::pair<std::u16string, int>>{{u"fail.txt", -1 - int(TBxErrorClass::ecFilerError)}}));
    EXPECT_EQ(a->Targets.size(), 2u);

    auto none = Open({}, base);
    none->ExtractByMask(u"*.*");
    EXPECT_TRUE(none->Progress.empty());

    // A folder that cannot be created stops the loop.
    test::WriteAll(base + u"\\blocked", "file");
    auto blocked = Open({{u"blocked/x.txt", false}, {u"after.txt", false}}, base);
    EXPECT_THROW(blocked->ExtractByMask(u"*.*"), EInOutError);
    EXPECT_TRUE(blocked->Targets.empty());

    // Asking to abort ends the loop after the item in hand.
    auto aborted = Open({{u"one.txt", false}, {u"two.txt", false}}, base);
    aborted->OnArchiveProgress = [](TBxArchive&, std::uint8_t, bool& abort) { abort = true; };
    EXPECT_THROW(aborted->ExtractByMask(u"*.*"), EBxUserAbort);
    EXPECT_EQ(aborted->Targets.size(), 1u);

    auto excluded = Open({{u"a.txt", false}, {u"b.doc", false}}, base);
    excluded->ExtractMatching(u"*.*", u"*.doc");
    EXPECT_EQ(excluded->Targets, (std::vector<std::u16string>{base + u"\\a.txt"}));
}

TEST(ArchiveModel, BaseDirectoryAndNameIndex) {
    const std::u16string base = test::FreshDir("basedir");
    TNameArchive a({{u"Readme.TXT", false}, {u"other", false}});
    a.LoadItems();
    // A trailing backslash is expected to be trimmed from the stored base folder.
    a.SetBaseDirectory(base + u"\\");
    EXPECT_EQ(a.GetBaseDirectory(), base);
    EXPECT_THROW(a.SetBaseDirectory(base + u"\\missing"), EBxNoSuchDirectory);
    // A failed SetBaseDirectory keeps the previous value.
    EXPECT_EQ(a.GetBaseDirectory(), base);

    // Name hashing and lookup ignore letter case.
    EXPECT_EQ(TBxArchiveList::NameHash(u"Readme.TXT"), TBxArchiveList::NameHash(u"README.txt"));
    TBxArchiveList list(true);
    auto* item = new TBxArchiveItem;
    item->StoredName = u"Readme.TXT";
    list.Append(item);
    EXPECT_EQ(list.FindNameIndex(u"README.txt"), 0);
    EXPECT_TRUE(list.HasLiveName(u"readme.txt"));
    item->PendingAction = 3;
    // Any non-zero PendingAction is expected to make a name no longer count as live, even though
    // it stays in the list.
    EXPECT_FALSE(list.HasLiveName(u"readme.txt"));
    // 2^32 is the first size rejected here as too large.
    EXPECT_THROW(item->SetUnpackedSize(0x100000000LL), EBxFileTooLarge);
    EXPECT_THROW(list.ItemAt(1), Exception);
}

}  // namespace
}  // namespace hx
