/*
 * Checks the archive helper functions group by group: wildcard and file-spec matching, path kinds
 * and splitting, progress, date and mode conversions, CRC-32 against a bitwise reference, folder
 * and file operations in a fresh test directory, and the nesting TBxPadLock. Table-driven tests
 * print each failing case's inputs as UTF-8. The steps of the file test depend on their order,
 * since b is copied from a before its attributes are changed and then cleared.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/exceptions.h"
#include "plugins/boxspill/archive/BxUtils.h"
#include "plugins/boxspill/archive/tests/test_support.h"

namespace hx {
namespace {

// ? takes exactly one character, so "a?" fails on "abc". * does not match an empty text, while an
// empty pattern does. The last case fails only at its final character, after a long run of a's
// that leaves many ways to place the stars.
TEST(BxMatch, WildcardsAndFileSpecs) {
    struct W {
        const char16_t *text, *pattern;
        bool match;
    };
    for (const W& w : std::vector<W>{{u"abc", u"a*", true},
                                     {u"abc", u"a?", false},
                                     {u"abc", u"a*c*", true},
                                     {u"", u"*", false},
                                     {u"", u"", true},
                                     {u"a.b", u"a*.*", true},
                                     {u"ab", u"a*.*", false},
                                     {u"readme", u"*.*", true},
                                     {u"abcabd", u"*ab?", true},
                                     {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*a*a*c", false}})
        EXPECT_EQ(BxMatchWildcards(w.text, 1, w.pattern, 1), w.match) << ToUtf8(w.text) << " / " << ToUtf8(w.pattern);

    // Unlike plain wildcards, "*.*" also matches a name without a dot and a whole path, but not a
    // name ending in a backslash. ASCII letter case is ignored, yet é against É still does not
    // match.
    struct F {
        const char16_t *name, *spec;
        bool match;
    };
    for (const F& f : std::vector<F>{{u"readme", u"*.*", true},
                                     {u"docs\\sub\\readme.txt", u"*.*", true},
                                     {u"docs\\", u"*.*", false},
                                     {u"Docs\\ReadMe.TXT", u"*.txt", true},
                                     {u"docs\\readme.txt", u"D*\\*.TXT", true},
                                     {u"other\\readme.txt", u"D*\\*.TXT", false},
                                     {u"\u00e9.txt", u"\u00c9.TXT", false}})
        EXPECT_EQ(BxMatchFileSpec(f.name, f.spec), f.match) << ToUtf8(f.name) << " / " << ToUtf8(f.spec);
}

TEST(BxPaths, KindsSplitsAndBackslashes) {
    EXPECT_EQ(BxPathKind(u"dir/file"), TBxPathKind::pkRelative);
    EXPECT_EQ(BxPathKind(u"\\dir\\file"), TBxPathKind::pkRelative);
    // A doubled backslash makes a path absolute even past its start, and so does a drive with no
    // backslash after it. A single leading backslash stays relative.
    EXPECT_EQ(BxPathKind(u"a\\\\b"), TBxPathKind::pkAbsolute);
    EXPECT_EQ(BxPathKind(u"C:file"), TBxPathKind::pkAbsolute);
    EXPECT_EQ(BxPathKind(u"file"), TBxPathKind::pkName);
    EXPECT_EQ(BxWithTrailingBackslash(u""), u"");
    EXPECT_EQ(BxWithTrailingBackslash(u"C:"), u"C:");
    EXPECT_EQ(BxWithTrailingBackslash(u"C:\\x\\"), u"C:\\x\\");
    EXPECT_EQ(BxWithTrailingBackslash(u"C:\\dest"), u"C:\\dest\\");
    // The result is the index of the n-th backslash: in C:\a\b the second one sits at 4, and with
    // no third one the length 6 comes back.
    EXPECT_EQ(BxBackslashPrefixLength(u"C:\\a\\b", 2), 4);
    EXPECT_EQ(BxBackslashPrefixLength(u"C:\\a\\b", 3), 6);

    struct S {
        const char16_t *path, *drive, *folder, *name;
    };
    // A UNC server and share together form the drive, the folder keeps a trailing backslash, and
    // forward slashes become backslashes.
    for (const S& s : std::vector<S>{{u"C:\\dir\\file.txt", u"C:", u"dir\\", u"file.txt"},
                                     {u"\\\\srv\\share\\dir\\f", u"\\\\srv\\share", u"dir\\", u"f"},
                                     {u"*.*", u"", u"", u"*.*"},
                                     {u"a/b/c", u"", u"a\\b\\", u"c"}}) {
        std::u16string d, f, n;
        BxSplitPath(s.path, d, f, n);
        EXPECT_EQ(d, s.drive);
        EXPECT_EQ(f, s.folder);
        EXPECT_EQ(n, s.name);
    }
}

TEST(BxConversions, PercentDatesAndModes) {
    // A zero total gives 0 and results stop at 100. 8192000 of 16384001 is 49.99997 and must give
    // 50. The last case would overflow 64 bits if it were multiplied by 100 first.
    EXPECT_EQ(BxProgressPercent(1, 3), 33);
    EXPECT_EQ(BxProgressPercent(3, 3), 100);
    EXPECT_EQ(BxProgressPercent(4, 3), 100);
    EXPECT_EQ(BxProgressPercent(5, 0), 0);
    EXPECT_EQ(BxProgressPercent(8192000, 16384001), 50);
    EXPECT_EQ(BxProgressPercent(3000000000LL, 6000000000LL), 50);
    EXPECT_EQ(BxProgressPercent(INT64_MAX / 2, INT64_MAX), 50);

    // The unit is days: second 0 is 25569.0 and each second adds 1/86400 of a day. Negative
    // seconds give no value.
    EXPECT_EQ(BxUnixSecondsToDateTime(0), 25569.0);
    EXPECT_DOUBLE_EQ(*BxUnixSecondsToDateTime(86399), 25569.0 + 86399.0 / 86400.0);
    EXPECT_FALSE(BxUnixSecondsToDateTime(-1).has_value());

    // 2001-02-03 04:05:06: DOS date (21 << 9 | 2 << 5 | 3), time (4 << 11 | 5 << 5 | 3).
    EXPECT_EQ(BxUnixSecondsToDos(981173106), (((21u << 9) | (2u << 5) | 3u) << 16) | ((4u << 11) | (5u << 5) | 3u));
    EXPECT_EQ(BxUnixSecondsToDos(0), 0u);               // before 1980
    EXPECT_EQ(BxUnixSecondsToDos(5000000000LL), 0u);    // 2128, after 2107
    EXPECT_NE(BxUnixSecondsToDos(0xF0000000LL), 0u);    // 2097: beyond 32-bit signed, still a date

    // 0644 gives no attribute and 0444 gives 1, the value applied below to make a file unwritable.
    EXPECT_EQ(BxUnixModeToAttributes(0644), 0u);
    EXPECT_EQ(BxUnixModeToAttributes(0444), 1u);
}

// The lambda is the reflected CRC-32 computed one bit at a time. Lengths 0 to 299 at offsets 0, 1
// and 7 cover every tail length and unaligned start.
TEST(BxCrc32, MatchesTheBitwiseDefinitionAtEveryLengthAndAlignment) {
    auto reference = [](const std::uint8_t* p, std::size_t n) {
        std::uint32_t c = 0xFFFFFFFF;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return c ^ 0xFFFFFFFF;
    };
    std::vector<std::uint8_t> data(4096 + 16);
    std::uint32_t seed = 1;
    for (auto& b : data) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    for (std::size_t offset : {0, 1, 7}) {
        for (std::size_t n = 0; n < 300; ++n)
            ASSERT_EQ(BxCrc32(0, data.data() + offset, n), reference(data.data() + offset, n)) << n << "@" << offset;
        EXPECT_EQ(BxCrc32(0, data.data() + offset, 4096), reference(data.data() + offset, 4096));
        // Pieces chain, whatever the split.
        for (std::size_t split : {0, 5, 64, 1000, 4096})
            EXPECT_EQ(BxCrc32(BxCrc32(0, data.data() + offset, split), data.data() + offset + split, 4096 - split),
                      reference(data.data() + offset, 4096))
                << split << "@" << offset;
    }
    // BxCrc32 takes and returns finished values, starting from 0, and hands back the seed for a
    // zero length. BxCrc32UpdateByte works on the raw register, so the caller starts at 0xFFFFFFFF
    // and inverts at the end.
    const char* digits = "123456789";
    EXPECT_EQ(BxCrc32(0, digits, 9), 0xCBF43926u);
    std::uint32_t c = 0xFFFFFFFF;
    for (int i = 0; i < 9; ++i) c = BxCrc32UpdateByte(static_cast<std::uint8_t>(digits[i]), c);
    EXPECT_EQ(c ^ 0xFFFFFFFF, 0xCBF43926u);
    EXPECT_EQ(BxCrc32(1234, digits, 0), 1234u);
}

TEST(BxFolders, MakeFolderPathCreatesEachLevelAndReportsTheSystemCode) {
    const std::u16string base = test::FreshDir("folders");
    BxMakeFolderPath(base + u"\\x\\y\\z");
    EXPECT_TRUE(BxFolderExists(base + u"\\x\\y\\z"));
    EXPECT_FALSE(BxFolderExists(base + u"\\x\\*"));
    EXPECT_FALSE(BxFolderExists(u""));

    test::WriteAll(base + u"\\file", "in the way");
    // A path that runs through an existing file must throw EInOutError with a non-zero system
    // code.
    try {
        BxMakeFolderPath(base + u"\\file\\sub");
        FAIL() << "a file in the way must fail";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.ErrorCode, 0);
    }
}

TEST(BxFiles, TempFileSizeTimeAndAttributes) {
    const std::u16string base = test::FreshDir("files");
    const std::u16string temp = BxNewTempFile(base);
    ASSERT_FALSE(temp.empty());
    // A temp file is created empty, named VMS….TMP, in the given folder, or in BxTempFolder when
    // that folder is missing. A size of -1 marks a missing file, while a folder reports 0.
    EXPECT_TRUE(temp.starts_with(base + u"\\VMS"));
    EXPECT_TRUE(UpperCase(temp).ends_with(u".TMP"));
    EXPECT_EQ(BxQueryFileSize(temp), 0);
    EXPECT_EQ(BxQueryFileSize(base + u"\\missing"), -1);
    EXPECT_EQ(BxQueryFileSize(base), 0);
    EXPECT_TRUE(BxNewTempFile(base + u"\\no-such-folder").starts_with(BxTempFolder()));

    test::WriteAll(base + u"\\a", "12345");
    EXPECT_EQ(BxQueryFileSize(base + u"\\a"), 5);
    // With true, an existing target is refused, so the second copy fails and b keeps the first
    // copy.
    EXPECT_TRUE(BxCopyFileTo(base + u"\\a", base + u"\\b", true));
    EXPECT_FALSE(BxCopyFileTo(base + u"\\a", base + u"\\b", true));
    EXPECT_EQ(test::ReadAll(base + u"\\b"), "12345");
    EXPECT_EQ(BxStampFileTime(base + u"\\a", BxUnixSecondsToDos(981173106)), 0u);
    EXPECT_NE(BxStampFileTime(base + u"\\missing", BxUnixSecondsToDos(981173106)), 0u);

    EXPECT_EQ(BxApplyFileAttributes(base + u"\\b", BxUnixModeToAttributes(0444)), 0u);
    EXPECT_FALSE(test::IsWritable(base + u"\\b"));
    EXPECT_EQ(BxApplyFileAttributes(base + u"\\b", 0), 0u);
    EXPECT_TRUE(test::IsWritable(base + u"\\b"));
    EXPECT_FALSE(BxOnRemovableDrive(base));
}

// Whether another thread can take the lock now (it gives it back at once).
bool FreeForOthers(TBxPadLock& lock) {
    bool taken = false;
    // Joining before the return makes the other thread's result visible, and its Release complete,
    // before the caller goes on.
    std::thread([&] {
        taken = lock.TryAcquire();
        if (taken) lock.Release();
    }).join();
    return taken;
}

TEST(TBxPadLock, NestedAcquisitionsBalanceAndOnlyTheHolderReleases) {
    TBxPadLock lock;
    lock.Release();  // without an acquisition: nothing happens
    EXPECT_TRUE(FreeForOthers(lock));

    // Acquisitions by the holder nest, TryAcquire included. Three are taken here, so the lock is
    // free only after three Releases by this thread; a Release by another thread, or past the
    // count, does nothing.
    lock.Acquire();
    ASSERT_TRUE(lock.TryAcquire());
    lock.Acquire();
    lock.Release();
    EXPECT_FALSE(FreeForOthers(lock));
    std::thread([&] { lock.Release(); }).join();  // not the holder: nothing happens
    EXPECT_FALSE(FreeForOthers(lock));
    lock.Release();
    EXPECT_FALSE(FreeForOthers(lock));
    lock.Release();
    EXPECT_TRUE(FreeForOthers(lock));
    lock.Release();  // one more than acquired: nothing happens
    EXPECT_TRUE(FreeForOthers(lock));
}

}  // namespace
}  // namespace hx
