#include <gtest/gtest.h>

#include <random>

#include "platform/text.h"
#include "toolkit/SearchInfo.h"
#include "toolkit/tests/literal_references.h"

namespace hx {
namespace {

struct Pair {
    std::u16string in;
    std::u16string out;
};

TEST(MakeKeywords, WordsOfThreeOrMoreInOrder) {
    const Pair cases[] = {
        {u"The Lord of the Rings: The Two Towers (2002)", u"the, lord, the, rings, the, two, towers, 2002"},
        {u"Up", u""},
        {u"\u00c4BC \u00c4rger", u"\u00c4bc, \u00c4rger"},  // only A to Z are lower-cased
        {u"  Se7en  ", u"se7en"},
        {u"a-bc-def", u"def"},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeKeywords(c.in), c.out) << ToUtf8(c.in);
}

TEST(DecodeHTMLEntities, NamedAndNumericReferences) {
    const Pair cases[] = {
        {u"Tom &amp; Jerry", u"Tom & Jerry"},
        {u"a&br;b", u"a\r\nb"},
        {u"a&amp;br;b", u"a\r\nb"},
        {u"&lt;i&gt; &quot;q&quot;&nbsp;x", u"<i> \"q\" x"},
        {u"&amp;lt;", u"&lt;"},    // each named step runs once, in its order
        {u"&amp;nbsp;", u" "},
        {u"&AMP;", u"&AMP;"},      // named references match case exactly
        {u"&#x41;&#X42;", u"AB"},
        {u"&#65;&#66;", u"AB"},
        {u"&#x41 b", u"Ab"},       // the character after the digits goes with the reference
        {u"x&#x41", u"xA"},        // text ending right after the digits
        {u"&#xe4;&#XE4;&#xE4;", u"\u00e4\u00e4\u00e4"},
        {u"&#x26;#x41;", u"&#x41;"},  // stops where the previous reference lay
        {u"&#xZZ; &#x41;", u"&#xZZ; &#x41;"},
        {u"&amp;#38;", u"&"},
        {u"&#x0041234;", u"\u0412" u"4;"},  // at most five digits: 0x00412, and "3" goes with it
        {u"&#1234567;", u"\u3039" u"7;"},    // 12345 and the "6" after it
        {u"no references", u"no references"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeHTMLEntities(c.in), c.out) << ToUtf8(c.in);
}

TEST(DecodeHTMLEntities, ValuesBeyondOneUnitGiveAPairAndInvalidOnesTheReplacement) {
    const Pair cases[] = {
        {u"&#x1F600;", u"\U0001F600"},  // the pair D83D DE00, not the low 16 bits
        {u"&#x10000;", u"\U00010000"},
        {u"&#99999;", u"\U0001869F"},
        {u"&#0;", u"\uFFFD"},
        {u"&#x0;x", u"\uFFFDx"},
        {u"&#xD800;", u"\uFFFD"},
        {u"&#57343;", u"\uFFFD"},  // 0xDFFF
        {u"&#xFFFF;", u"\uFFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeHTMLEntities(c.in), c.out) << ToUtf8(c.in);
}

// The decoding runs in one pass; its result is the replace-everything-and-search-again rule's on
// any text, including replacements that make new references with what stands before or after
// them, references that run into each other, and case beyond ASCII in the character after the
// digits.
TEST(DecodeHTMLEntities, EqualsTheLiteralRuleOnAnyText) {
    const std::u16string crafted[] = {
        u"&&#x23;x41;",            // a "#" completes a reference before it
        u"&#&#x78;41;",            // so does an "x"
        u"&#x26;a &#x26;#x26;b",   // the same reference text taken twice
        u"&#x4&#x31;;",            // a digit lengthens the reference before it
        u"&#x41&#x41&#x41&#x41&",  // each reference's last character starts the next
        u"&#x41;&#x30;&#x41;\u0130&#x41\u0130",
        u"&#65&#x26;#65;&#65;",
        u"&#x41\u212a &#x41k &#x41K",
        u"&#x000411&#x00041&#x41",
        u"&amp;&#x26;amp;nbsp;&amp;nbsp;",
        u"&#38;#38;#38;",
        u"&#x26;#x26;#x41;",
    };
    for (const auto& text : crafted) EXPECT_EQ(ToUtf8(DecodeHTMLEntities(text)), ToUtf8(literal::DecodeHTMLEntities(text))) << ToUtf8(text);

    const std::u16string pieces[] = {
        u"&", u"#", u"x", u"X", u"&#", u"&#x", u"&#X", u"0", u"1", u"4", u"7", u"a", u"A", u"f", u"g", u";", u" ",
        u"&amp;", u"&lt;", u"&nbsp;", u"&br;", u"&#x26;", u"&#38;", u"&#x23;", u"&#35;", u"&#x78;", u"&#120;",
        u"&#x30;", u"&#52;", u"&#x41;", u"&#X41;", u"&#65;", u"\u00e9", u"\u00c9", u"\u212a", u"&#x1F600;", u"&#0;",
    };
    std::mt19937 random(20261214);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text;
        for (int n = 1 + static_cast<int>(random() % 16); n > 0; --n) text += pieces[random() % std::size(pieces)];
        ASSERT_EQ(ToUtf8(DecodeHTMLEntities(text)), ToUtf8(literal::DecodeHTMLEntities(text))) << ToUtf8(text);
    }
}

TEST(PictureFileName, LastComponentCutAtTheQuery) {
    const Pair cases[] = {
        {u"http://h/img/poster.jpg", u"poster.jpg"},
        {u"http://h/img/poster.jpg?size=large&x=1", u"poster.jpg"},
        {u"http://h/a/b/c.png?u=/x/y.gif", u"y.gif"},  // the last "/" lies inside the query
        {u"http://h/p/M\u00e4rz film.jpeg", u"M\u00e4rz film.jpeg"},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureFileName(c.in), c.out) << ToUtf8(c.in);
}

TEST(PictureFileName, UnsafeNamesGetAFixedNameInTheFolder) {
    const Pair cases[] = {
        {u"http://h/img/", u"picture"},
        {u"http://h/img/?id=3", u"picture"},
        {u"http://h/img/..", u"picture"},
        {u"http://h/img/...", u"picture"},
        {u"http://h/img/%2e%2e%5cboot.ini", u"%2e%2e%5cboot.ini"},  // stays encoded: harmless
        {u"http://h/CON", u"picture"},
        {u"http://h/con.jpg", u"picture.jpg"},
        {u"http://h/Nul .png", u"picture.png"},
        {u"http://h/lpt9.tar.gz", u"picture.gz"},
        {u"http://h/COM1", u"picture"},
        {u"http://h/a\"b<c>.jpg", u"picture.jpg"},
        {u"http://h/a|b*.j|g", u"picture"},   // the extension itself is unsafe
        {u"http://h/tab\there.gif", u"picture.gif"},
        {u"http://h/.x-y", u".x-y"},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureFileName(c.in), c.out) << ToUtf8(c.in);
    for (const char16_t* name : {u"COM0", u"COM10", u"console.jpg", u"LPT", u"a..b", u".hidden"})
        EXPECT_TRUE(IsSafeFileName(name)) << ToUtf8(name);
}

}  // namespace
}  // namespace hx
