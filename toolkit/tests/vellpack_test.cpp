/*
 * Tests the VellPack text and path helpers: tag stripping, URL encoding in UTF-8 and in ANSI,
 * cutting at a delimiter, file-name extraction, zero padding, replacing, trimming, and the
 * temporary and program folders. ScopedVariable sets an environment variable for one test and then
 * restores or removes it, which lets GetTempDirectory be pointed at a long path.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "platform/files.h"
#include "platform/tests/code_page.h"
#include "platform/text.h"
#include "toolkit/VellPack.h"

namespace hx {
namespace {

struct Pair {
    std::u16string in;
    std::u16string out;
};

TEST(StripHTMLTags, DropsMarkupWithoutNesting) {
    // A "<" drops everything up to the next ">" or to the end of the text. Tags do not nest, so
    // the first ">" ends one, and a lone ">" is dropped by itself.
    const Pair cases[] = {
        {u"<b>Bold</b> text", u"Bold text"},
        {u"a > b", u"a  b"},
        {u"x <y", u"x "},
        {u"a < b < c > d", u"a  d"},
        {u"&amp; <br/>stays", u"&amp; stays"},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(StripHTMLTags(c.in), c.out) << ToUtf8(c.in);
}

TEST(URLEncode, KeepsOnlyAsciiLettersAndDigits) {
    // Every character except ASCII letters and digits is escaped, even "-" and "~". With true, the
    // bytes are UTF-8.
    EXPECT_EQ(URLEncode(u"a b", true), u"a%20b");
    EXPECT_EQ(URLEncode(u"a-b_c.d~e", true), u"a%2Db%5Fc%2Ed%7Ee");
    EXPECT_EQ(URLEncode(u"\u00e4", true), u"%C3%A4");
    EXPECT_EQ(URLEncode(u"\U0001F600", true), u"%F0%9F%98%80");
    EXPECT_EQ(URLEncode(u"", true), u"");
    EXPECT_EQ(URLEncode(u"", false), u"");
    EXPECT_EQ(URLEncode(u"Az09", false), u"Az09");
}

TEST(URLEncode, AnsiModeUsesTheCodePage) {
    if (!test::AnsiIs1252()) GTEST_SKIP() << "ANSI code page is not 1252";
    EXPECT_EQ(URLEncode(u"\u00e4", false), u"%E4");
    EXPECT_EQ(URLEncode(u"\u20ac 1", false), u"%80%201");
    EXPECT_EQ(URLEncode(u"\u4e2d", false), u"%3F");  // lacked: the default character "?"
}

TEST(FetchPart, CutsBeforeTheDelimiter) {
    struct Case {
        std::u16string source, delimiter;
        bool ignoreCase;
        std::u16string part, rest;
    };
    // With an empty delimiter or no match, the whole source is the part and the source becomes
    // empty. Case-blind matching also folds letters beyond ASCII.
    const Case cases[] = {
        {u"a,b,c", u",", false, u"a", u"b,c"},
        {u"abc", u",", false, u"abc", u""},
        {u"xAbCy", u"abc", true, u"x", u"y"},
        {u"xAbCy", u"abc", false, u"xAbCy", u""},
        {u"x\u00c4y", u"\u00e4", true, u"x", u"y"},
        {u"abc", u"", false, u"abc", u""},
        {u"", u",", false, u"", u""},
        {u",", u",", false, u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string source = c.source;
        // FetchPart returns the text before the delimiter and leaves what follows it in source.
        EXPECT_EQ(FetchPart(source, c.delimiter, c.ignoreCase), c.part) << ToUtf8(c.source);
        EXPECT_EQ(source, c.rest) << ToUtf8(c.source);
    }
}

TEST(ExtractURLFileName, LastComponent) {
    // Cuts after the last backslash, slash or colon, so a query without a slash stays attached.
    const Pair cases[] = {
        {u"C:\\pics\\a.jpg", u"a.jpg"},
        {u"a/b/c.png?x=1", u"c.png?x=1"},
        {u"name", u"name"},
        {u"dir/", u""},
        {u"C:x.jpg", u"x.jpg"},
        {u"http://h/p?u=a/b", u"b"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractURLFileName(c.in), c.out) << ToUtf8(c.in);
}

TEST(ZeroPad, PadsTheDigitsNotTheSign) {
    struct Case {
        std::int32_t value;
        std::uint8_t width;
        std::u16string text;
    };
    const Case cases[] = {
        {7, 2, u"07"},     {123, 2, u"123"}, {-5, 3, u"-005"}, {0, 0, u"0"},
        {0, 3, u"000"},    {INT_MAX, 12, u"002147483647"},
        {INT_MIN, 0, u"-2147483648"},  // no positive counterpart in 32 bits
        {INT_MIN, 11, u"-02147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZeroPad(c.value, c.width), c.text) << c.value;
}

TEST(ReplaceAll, ScansLeftToRightWithoutOverlapOrRescan) {
    EXPECT_EQ(ReplaceAll(u"a/b/c/", u"/", u"\\"), u"a\\b\\c\\");
    // After "aa" is replaced, the scan continues past it, so the third "a" stays.
    EXPECT_EQ(ReplaceAll(u"xaaay", u"aa", u"b"), u"xbay");
    EXPECT_EQ(ReplaceAll(u"aaa", u"a", u"aa"), u"aaaaaa");  // inserted text is not scanned again
    EXPECT_EQ(ReplaceAll(u"Aa", u"a", u"b"), u"Ab");        // case matters
    // An empty search text leaves the source unchanged.
    EXPECT_EQ(ReplaceAll(u"source", u"", u"x"), u"source");
}

TEST(Trim, RemovesControlsAndBlanksAtBothEnds) {
    EXPECT_EQ(Trim(u"\t a b \r\n"), u"a b");
    // Embedded NULs count as controls and are trimmed too.
    EXPECT_EQ(Trim(std::u16string(u"\0x\0", 3)), u"x");
    EXPECT_EQ(Trim(u" \u00a0 "), u"\u00a0");  // only codes 0 to 32
    EXPECT_EQ(Trim(u"   "), u"");
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // Saves any previous value, so the destructor can restore it or remove a variable that did
        // not exist.
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        Set(value.c_str());
    }
    ~ScopedVariable() { Set(had_ ? old_.c_str() : nullptr); }

private:
    void Set(const char* value) {
#ifdef _WIN32
        // On Windows, _putenv_s with an empty value removes the variable.
        _putenv_s(name_, value ? value : "");
#else
        if (value) setenv(name_, value, 1);
        else unsetenv(name_);
#endif
    }
    const char* name_;
    bool had_;
    std::string old_;
};

TEST(GetTempDirectory, WholePathWhateverItsLength) {
    const std::u16string normal = GetTempDirectory();
    ASSERT_FALSE(normal.empty());
    EXPECT_EQ(normal.back(), u'\\');
    // 256 units with the backslash: longer than the 255-unit buffer (NUL included) the folder
    // once had to fit into, and still within what Windows itself gives (MAX_PATH).
    const std::string name(252, 'd');
#ifdef _WIN32
    ScopedVariable tmp("TMP", "C:\\" + name);
    const std::u16string expected = u"C:\\" + FromUtf8(name) + u"\\";
#else
    ScopedVariable tmp("TMPDIR", "/tmp/" + name);
    // Outside Windows the expected path is the Unix one, under Z: and with backslashes.
    const std::u16string expected = u"Z:\\tmp\\" + FromUtf8(name) + u"\\";
#endif
    EXPECT_EQ(GetTempDirectory(), expected);
}

TEST(AppPath, FolderOfTheRunningProgram) {
    ASSERT_FALSE(AppPath.empty());
    EXPECT_EQ(AppPath.back(), u'\\');
#ifdef _WIN32
    // The test program's own file must be found in that folder.
    EXPECT_TRUE(FileExists(AppPath + u"toolkit_tests.exe"));
#else
    EXPECT_EQ(AppPath.substr(0, 3), u"Z:\\");
    EXPECT_TRUE(FileExists(AppPath + u"toolkit_tests"));
#endif
}

}  // namespace
}  // namespace hx
