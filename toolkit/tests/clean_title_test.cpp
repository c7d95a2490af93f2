/*
 * Checks that CleanTitle turns a name into its letters and digits with single blanks, dropping the
 * parenthesized parts of these cases, and that SearchQuery percent-encodes text in the ANSI code
 * page with a plus for each blank.
 */
#include <gtest/gtest.h>

#include "platform/tests/code_page.h"
#include "platform/text.h"
#include "toolkit/CleanTitle.h"

namespace hx {
namespace {

TEST(CleanTitle, ProposesLettersAndDigitsWithSingleBlanks) {
    struct Case {
        std::u16string name;
        std::u16string title;
    };
    const Case cases[] = {
        {u"Alien (1979)", u"Alien"},
        {u"Star Wars: Episode IV - A New Hope (1977)", u"Star Wars Episode IV A New Hope"},
        {u" The  Thing! ", u"The Thing"},
        {u"(1979)", u""},
        {u"", u""},
        {u"...And Justice for All", u"And Justice for All"},
        {u"Am\u00e9lie \u2013 Die fabelhafte Welt (2001) (DE)", u"Am\u00e9lie Die fabelhafte Welt"},
        {u"Stra\u00dfe\t\u00bfD\u00f3nde?", u"Stra\u00dfe D\u00f3nde"},
        {u"Alien\u00b3", u"Alien\u00b3"},
        {u"!!!", u""},
        {u"x\U0001F600y", u"x y"},  // a pair's units are not letters
    };
    // The name's UTF-8 form is printed with any failure, so the failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(CleanTitle(c.name), c.title) << ToUtf8(c.name);
}

TEST(SearchQuery, EncodesInAnsiWithPlusForBlanks) {
    EXPECT_EQ(SearchQuery(u"Tom & Jerry"), u"Tom+%26+Jerry");
    // A literal percent sign is itself encoded, so input is never taken as already encoded: "%20"
    // becomes "%2520".
    EXPECT_EQ(SearchQuery(u"%20"), u"%2520");
    EXPECT_EQ(SearchQuery(u""), u"");
    // Each blank gets its own plus; runs of blanks are not collapsed here, unlike in CleanTitle.
    EXPECT_EQ(SearchQuery(u"a  b"), u"a++b");
    // The %F6 byte holds only for code page 1252, so this case runs only there.
    if (test::AnsiIs1252()) {
        EXPECT_EQ(SearchQuery(u"K\u00f6nig der L\u00f6wen"), u"K%F6nig+der+L%F6wen");
    }
}

}  // namespace
}  // namespace hx
