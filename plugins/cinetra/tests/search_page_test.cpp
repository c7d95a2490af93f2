/*
 * Checks ReadSearchPage on results pages, on pages that name no usable title, on title pages sent
 * directly and on a prefix whose dots act as pattern dots. Most calls go through Read with kPrefix
 * and the suffix "com".
 */
#include "plugins/cinetra/SearchPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hx::cinetra::ReadSearchPage;
using hx::cinetra::TSearchEntry;

namespace hx::cinetra {
// Declared in the entry's namespace so that EXPECT_EQ on vectors of entries finds them by argument
// lookup and can print a failing entry.
bool operator==(const TSearchEntry& a, const TSearchEntry& b) { return a.Caption == b.Caption && a.Key == b.Key; }
void PrintTo(const TSearchEntry& e, std::ostream* os) {
    *os << '{' << std::string(e.Caption.begin(), e.Caption.end()) << " | "
        << std::string(e.Key.begin(), e.Key.end()) << '}';
}
}  // namespace hx::cinetra

namespace {

constexpr std::u16string_view kPrefix = u"http://titles.invalid/";
// The og:url made of the prefix, a word and "/find" marks a results page.
const std::u16string kResultsHead =
    u"<html><head><meta property=\"og:url\" content=\"http://titles.invalid/com/find\" />\n</head><body>\n";

std::vector<TSearchEntry> Read(const std::u16string& page) { return ReadSearchPage(page, kPrefix, u"com"); }

}  // namespace

TEST(SearchPage, ResultsPageGivesOneDecodedEntryPerTitle) {
    const std::u16string page = kResultsHead +
        u"<tr><td><a href=\"/title/tt0113277/\"><img src=\"/p/heat.jpg\" /></a></td>\n"
        u"<td><a href=\"/title/tt0113277/\" class=\"t\">Heat</a> (1995) <small>aka Hitze</small>\n"
        u"<a href=\"/title/tt0113277/\">Heat again</a> (1995)</td></tr>\n"
        u"<tr><td><a href=\"/title/tt0099999/\">Tom &amp; Jerry &#233;t&#xE9;</a> (2002/I)</td></tr>\n"
        u"<tr><td><a href=\"/title/tt0088888/\">No Year</a></td></tr>\n"
        u"<tr><td><a href=\"/title/tt123456/\">Six digits</a> (1999)</td></tr>\n"
        u"<tr><td><a href=\"/title/tt0077777/\"><IMG src=\"x\"></a> (1980)</td></tr>\n";
    // The picture link and the second link of tt0113277 give nothing and the <small> text is left
    // out; "(2002/I)" keeps 2002, a missing year leaves a trailing blank, the six-digit number
    // misses "\d{7}", and "<IMG" passes the case-sensitive "<img" test.
    EXPECT_EQ(Read(page), (std::vector<TSearchEntry>{
                              {u"Heat 1995", u"http://titles.invalid/com/title/tt0113277/"},
                              {u"Tom & Jerry \u00e9t\u00e9 2002", u"http://titles.invalid/com/title/tt0099999/"},
                              {u"No Year ", u"http://titles.invalid/com/title/tt0088888/"},
                              {u"<IMG src=\"x\"> 1980", u"http://titles.invalid/com/title/tt0077777/"},
                          }));
    // Keys come from the setting and the domain suffix, whatever host the page names.
    EXPECT_EQ(ReadSearchPage(page, kPrefix, u"de").front().Key, u"http://titles.invalid/de/title/tt0113277/");
}

TEST(SearchPage, PagesWithoutAUsableTitleGiveNothing) {
    // A results page with only a picture link, a page with neither marker nor title address, a
    // title name without an address, and an empty page.
    const std::u16string pages[] = {
        kResultsHead + u"<p>No results.</p><a href=\"/title/tt0113277/\"><img src=\"a.jpg\"></a>",
        u"<html><body>Service unavailable</body></html>",
        // A title name without the title's address is no title page.
        u"<meta name=\"title\" content=\"Heat (1995)\" />",
        u"",
    };
    for (const std::u16string& page : pages) EXPECT_TRUE(Read(page).empty()) << std::string(page.begin(), page.end());
}

TEST(SearchPage, TitlePageSentDirectlyGivesOneEntryWithItsOwnAddress) {
    const std::u16string page =
        u"<meta property=\"og:url\" content=\"http://titles.invalid/org/title/tt0113277/\" />\n"
        u"<meta name=\"title\" content=\"Heat &amp; Dust (1995)\" />\n"
        u"<a href=\"/title/tt0000001/\">Other</a> (1990)";
    // The key is the address the page names, with its own "org" suffix rather than the domain
    // argument, and the later title link is not read.
    EXPECT_EQ(Read(page), (std::vector<TSearchEntry>{
                              {u"Heat & Dust (1995)", u"http://titles.invalid/org/title/tt0113277/"}}));

    // The title's address alone still makes an entry.
    EXPECT_EQ(Read(u"<meta property=\"og:url\" content=\"http://titles.invalid/com/title/tt1/\" />"),
              (std::vector<TSearchEntry>{{u"", u"http://titles.invalid/com/title/tt1/"}}));
}

TEST(SearchPage, PrefixDotsMatchAnyCharacter) {
    const std::u16string page =
        u"<meta property=\"og:url\" content=\"http://titles-invalid/com/find\" />"
        u"<a href=\"/title/tt0113277/\">Heat</a> (1995)";
    // A dash stands where the prefix has a dot, which matches any character; another host misses
    // the marker, and the page names no title address.
    EXPECT_EQ(Read(page).size(), 1u);
    EXPECT_TRUE(ReadSearchPage(page, u"http://other.invalid/", u"com").empty());
}
