#include <gtest/gtest.h>

#include "platform/text.h"
#include "toolkit/SearchInfo.h"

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
