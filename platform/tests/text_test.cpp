/*
 * Checks the ANSI and OEM conversions against fixed byte tables, skipped unless the system code
 * pages match, and also the Unicode letter-or-digit test and per-unit casing.
 */
#include <gtest/gtest.h>

#include "platform/tests/code_page.h"
#include "platform/text.h"

namespace hx {
namespace {

TEST(AnsiCodePage, ConvertsBothWaysWithDefaultCharacter) {
    if (!test::AnsiIs1252()) GTEST_SKIP() << "ANSI code page is not 1252";
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00e4\u00df\u00ff\u00a0", "\xE4\xDF\xFF\xA0"},
        {u"\u20ac\u2019\u0178\u017e", "\x80\x92\x9F\x9E"},  // the 0x80-0x9F block
        {u"\u0081\u008d\u009d", "\x81\x8D\x9D"},            // undefined bytes keep their code
        {u"\u0100\u4e2d", "??"},                              // lacked: no best-fit 'A'
        {u"x\U0001F600y", "x??y"},                            // one per unit of the pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToAnsi(c.text), c.bytes);
        // A replaced character cannot come back, so only the cases without a question mark are
        // converted back.
        if (c.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(FromAnsi(c.bytes), c.text);
        }
    }
    // A lone high surrogate has no character to convert and becomes one default character.
    EXPECT_EQ(ToAnsi(std::u16string(1, char16_t(0xD800))), "?");
}

TEST(OemCodePage, ConvertsAsWindows) {
    if (!test::OemIs437()) GTEST_SKIP() << "OEM code page is not 437";
    EXPECT_EQ(FromOem(""), u"");
    EXPECT_EQ(FromOem("A\x01\x1F\x7Fz"), u"A\u263a\u25bc\u2302z");  // controls as their glyphs
    EXPECT_EQ(FromOem("\x80\x81\x9E\xB0\xE1\xFB\xFF"), u"\u00c7\u00fc\u20a7\u2591\u00df\u221a\u00a0");
    // The string is built with length 2, so the embedded zero byte is converted rather than ending
    // the input.
    EXPECT_EQ(FromOem(std::string("\0a", 2)), std::u16string(u"\0a", 2));
}

TEST(Classification, LettersAndDigitsOfEveryScript) {
    for (char16_t c : std::u16string(u"aZ09\u00e9\u00df\u00c4\u0416\u03c9\u4e2d\u00b2\u00b3\u00b9\u0660\uff10"))
        EXPECT_TRUE(IsCharAlphaNumeric(c)) << int(c);
    for (char16_t c : std::u16string(u" !-_.:(&\u00a0\u2013\u00bf\t\u00bc\u2460"))
        EXPECT_FALSE(IsCharAlphaNumeric(c)) << int(c);
    // Each half of a surrogate pair, tested alone, counts as neither letter nor digit.
    EXPECT_FALSE(IsCharAlphaNumeric(0xD83D));  // a surrogate unit by itself
    EXPECT_FALSE(IsCharAlphaNumeric(0xDE00));
}

TEST(Casing, EachUnitKeepingTheLength) {
    EXPECT_EQ(LowerCase(u"AbC \u00c4\u0416\u00dfZ"), u"abc \u00e4\u0436\u00dfz");
    EXPECT_EQ(UpperCase(u"abc \u00e4\u0436z"), u"ABC \u00c4\u0416Z");
    const std::u16string pair = u"\U0001F600";
    // A pair outside the basic plane passes through unchanged and stays two units long.
    EXPECT_EQ(LowerCase(pair), pair);
    EXPECT_EQ(UpperCase(u""), u"");
}

}  // namespace
}  // namespace hx
