/*
 * Checks the title page readers and builders against the Heat pages: the main page values, the
 * same fields from pages of real size, the exact description, name and keywords, empty pages,
 * names from title and year, line breaks kept on the credits and plot pages, and a missing poster.
 */
#include "plugins/cinetra/TitlePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/cinetra/tests/title_pages.h"

using namespace hx::cinetra;
using hx::cinetra::test::kHeatTitlePage;
using hx::cinetra::test::LargeTitlePage;

namespace {

// Truncates each code unit to a char, which keeps messages readable for ASCII text.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The director's "&amp;amp;" needs both decodings, the first cast name carries an <i> tag to
// strip, and the "Split Row" row breaks its line before the role cell.
const std::u16string kHeatCredits =
    u"<h4 name=\"directors\" id=\"directors\">Directed by</h4><table><tr><td class=\"name\"><a href=\"/name/nm3/\"> Michael &amp;amp; Mann </a></td></tr></table>\n"
    u"<h4 name=\"writers\" id=\"writers\">Writing credits</h4><table><tr><td class=\"name\"><a href=\"/name/nm3/\">Michael Mann</a></td></tr></table>\n"
    u"<table class=\"cast\">\n"
    u"<tr><td class=\"nm\"><a href=\"/name/nm1/\"> Al <i>Pacino</i> </a></td><td class=\"char\"><a href=\"/character/ch1/\">Vincent Hanna</a> </td></tr>\n"
    u"<tr><td class=\"nm\"><a href=\"/name/nm2/\">Robert De Niro</a></td><td class=\"char\">Neil McCauley</td></tr>\n"
    u"<tr><td class=\"nm\"><a href=\"/name/nm4/\">Split Row</a></td>\n<td class=\"char\">Nobody</td></tr>\n"
    u"</table>\n";

// The first paragraph starts with a line break and holds a numeric reference and a link; the
// second is encoded twice.
const std::u16string kHeatPlot =
    u"<p class=\"plotpar\">\nHunters and hunted &#8211; a <a href=\"/s\">cat</a> and mouse game.\n</p>\n"
    u"<p class=\"plotpar\"> Second &amp;amp; last. </p>\n";

// The main page loses its CR and LF first, as ReadTitlePage expects.
TTitlePage HeatTitle() { return ReadTitlePage(RemoveLineBreaks(kHeatTitlePage)); }

}  // namespace

TEST(TitlePage, ReadsTheValuesOfTheMainPage) {
    const TTitlePage t = HeatTitle();
    EXPECT_EQ(t.Title, u"Heat");
    EXPECT_EQ(t.Year, u"1995");
    EXPECT_EQ(t.Runtime, u"170 min");
    EXPECT_EQ(t.Genres, u"Action, Crime");
    EXPECT_EQ(t.Rating, u"8.2");
    // The summary keeps its markup and its "&amp;" until BuildDescription decodes it.
    EXPECT_EQ(t.Summary, u"A group of <b>professional</b> bank robbers &amp; a detective.");
    EXPECT_EQ(t.Stars, u"Al Pacino, Robert De Niro");
    EXPECT_EQ(t.Picture, u"http://pics.invalid/heat.jpg?size=big");
}

TEST(TitlePage, PageOfRealSizeGivesTheSameFields) {
    // Hundreds of links follow the runtime, as on the site's pages.
    for (std::size_t size : {100'000u, 1'000'000u}) {
        const std::u16string page = LargeTitlePage(kHeatTitlePage, size);
        const TTitlePage t = ReadTitlePage(RemoveLineBreaks(page));
        EXPECT_EQ(t.Runtime, u"170 min") << size;
        const TTitleFields large = BuildFields(t, ReadCreditsPage(kHeatCredits), ReadPlotPage(kHeatPlot));
        const TTitleFields small = BuildFields(HeatTitle(), ReadCreditsPage(kHeatCredits), ReadPlotPage(kHeatPlot));
        EXPECT_EQ(large.Description, small.Description) << size;
        EXPECT_EQ(large.Name, small.Name);
        EXPECT_EQ(t.Picture, HeatTitle().Picture);
    }
}

TEST(TitlePage, FullTitleGivesTheExactDescriptionNameAndKeywords) {
    const TTitleFields f = BuildFields(HeatTitle(), ReadCreditsPage(kHeatCredits), ReadPlotPage(kHeatPlot));
    EXPECT_EQ(f.Name, u"Heat (1995)");
    EXPECT_EQ(f.Keywords, u"heat, 1995");
    // The final decoding turns the summary's "&amp;", the director's remaining "&amp;" and the
    // plot's reference into characters; "Split Row" is absent.
    EXPECT_EQ(f.Description,
              u"170 min - Rating: 8.2 - Genres: Action, Crime\r\n"
              u"\r\n"
              u"A group of <b>professional</b> bank robbers & a detective.\r\n"
              u"\r\n"
              u"Director: Michael & Mann\r\n"
              u"Writer: Michael Mann\r\n"
              u"Stars: Al Pacino, Robert De Niro\r\n"
              u"\r\n"
              u"Plot: \r\n"
              u"Hunters and hunted \u2013 a cat and mouse game.\r\n"
              u"\r\n"
              u"Second & last.\r\n"
              u"\r\n"
              u"Cast: \r\n"
              u"     Al Pacino  ...  Vincent Hanna\r\n"
              u"     Robert De Niro  ...  Neil McCauley\r\n");
}

TEST(TitlePage, PagesWithoutValuesKeepTheLabels) {
    const TTitleFields f = BuildFields(ReadTitlePage(u"<html>nothing</html>"), ReadCreditsPage(u""), ReadPlotPage(u"x"));
    // Every label and line break stays even with no values, and the name stays empty.
    EXPECT_EQ(f.Description,
              u" - Rating:  - Genres: \r\n\r\n\r\n\r\nDirector: \r\nWriter: \r\nStars: \r\n\r\nPlot: \r\nCast: \r\n");
    EXPECT_EQ(f.Name, u"");  // the item keeps the name it had
    EXPECT_EQ(f.Keywords, u"");
}

TEST(TitlePage, NameFromTitleAndYear) {
    struct Case {
        std::u16string page, name, keywords;
    };
    // The decoded "&nbsp;" stays beside the blank before the parenthesis, a blank year adds
    // nothing, an untrimmed year is kept as it is, and a blank title gives no name.
    const Case cases[] = {
        {u"<h1>Heat&nbsp;<a href=\"/year/1995/\">1995</a></h1>", u"Heat  (1995)", u"heat, 1995"},
        {u"<h1>Heat</h1><a href=\"/year/x/\"> </a>", u"Heat", u"heat"},
        {u"<h1>Heat</h1><a href=\"/year/x/\"> 1995</a>", u"Heat ( 1995)", u"heat, 1995"},
        {u"<h1>Up</h1>", u"Up", u""},
        // Without a title the item keeps its name; the keywords still come from the year.
        {u"<h1> </h1><a href=\"/year/1995/\">1995</a>", u"", u"1995"},
    };
    for (const Case& c : cases) {
        // Empty credits and plot suffice, as only the name and keywords are checked.
        const TTitleFields f = BuildFields(ReadTitlePage(c.page), {}, {});
        EXPECT_EQ(f.Name, c.name) << Narrow(c.page);
        EXPECT_EQ(f.Keywords, c.keywords) << Narrow(c.page);
    }
}

TEST(TitlePage, CreditsAndPlotPagesKeepTheirLineBreaks) {
    // "." stops at a line break there, so a row or paragraph split over lines is not read.
    const TCredits c = ReadCreditsPage(kHeatCredits);
    // The row whose role cell begins on the next line is not read, since "." stops at the line
    // break.
    EXPECT_EQ(c.CastRows.find(u"Split Row"), std::u16string::npos);
    // Only the paragraph beginning with a blank is read: "one\ntwo" starts with a letter.
    EXPECT_EQ(ReadPlotPage(u"<p class=\"plotpar\">one\ntwo</p><p class=\"plotpar\">\nthree\n</p>"),
              (std::vector<std::u16string>{u"three"}));
}

TEST(TitlePage, TitlePageWithoutPosterHasNoPicture) {
    // An img that does not follow the poster marker gives no picture.
    EXPECT_EQ(ReadTitlePage(u"<h1>Heat</h1><img src=\"a.jpg\">").Picture, u"");
}
