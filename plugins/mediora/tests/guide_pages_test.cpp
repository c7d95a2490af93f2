/*
 * Checks the readers of GuidePages.h on small handmade pages: the match count and its number
 * forms, result rows read inside their own rows, the star rating, the cover check, a full film
 * page, a cast-and-crew page, the layout of the description and UTF-8 values that arrive one byte
 * per character. ByteChars turns UTF-8 bytes into one character each, as a page decoded byte by
 * byte would hold them.
 */
#include "plugins/mediora/GuidePages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/text.h"

namespace hx::mediora {

// Lets EXPECT_EQ compare vectors of rows; PrintTo shows a failing row's caption and key as UTF-8.
bool operator==(const TResultRow& a, const TResultRow& b) { return a.Caption == b.Caption && a.Key == b.Key; }
void PrintTo(const TResultRow& row, std::ostream* os) { *os << '{' << ToUtf8(row.Caption) << " | " << ToUtf8(row.Key) << '}'; }

namespace {

std::u16string ByteChars(std::string_view utf8) {
    std::u16string text;
    // The unsigned char step keeps bytes from 0x80 up as U+0080 to U+00FF; where char is signed, a
    // direct cast would give large values instead.
    for (char c : utf8) text += static_cast<char16_t>(static_cast<unsigned char>(c));
    return text;
}

std::u16string SearchPage(std::u16string_view count) {
    // Holds the results phrase and the count span, the two things ReadMatchCount needs.
    return u"<h1>Search results for \"heat\"</h1>\r\n<span class=\"result-count\">" + std::u16string(count) +
           u"</span> movies\r\n";
}

TEST(GuidePages, MatchCount) {
    struct Case {
        std::u16string page;
        std::int32_t count;
    };
    // 101 comes back unchanged, because the limit of 100 is applied in SearchMovie. The count is
    // trimmed first, so breaks and blanks around it are allowed, and eleven nines clamp to the
    // 32-bit maximum.
    const Case cases[] = {
        {SearchPage(u"37"), 37},
        {SearchPage(u"100"), 100},
        {SearchPage(u"101"), 101},
        {SearchPage(u"\r\n 7 "), 7},
        {SearchPage(u"1,234"), 1234},
        {SearchPage(u"1.234.567"), 1234567},
        {SearchPage(u"12 345"), 12345},
        {SearchPage(u"-3"), -3},
        {SearchPage(u"99999999999"), std::numeric_limits<std::int32_t>::max()},
        // Not whole numbers: no match.
        {SearchPage(u"1,23"), 0},
        {SearchPage(u"1234,567"), 0},
        {SearchPage(u"1,234.567"), 0},
        {SearchPage(u"12a"), 0},
        {SearchPage(u"one"), 0},
        {SearchPage(u""), 0},
        {u"<span class=\"result-count\">37</span>", 0},   // without the results phrase
        {u"Search results for x", 0},
    };
    // The page is printed with a failed case to show which one failed.
    for (const Case& c : cases) EXPECT_EQ(ReadMatchCount(c.page), c.count) << ToUtf8(c.page);
}

TEST(GuidePages, ResultRowsAreReadEachInsideItsOwnRow) {
    // Each row tests one rule: a full row, a row without a year, a row without a title cell, and a
    // last row without "</tr>" whose title is UTF-8 bytes plus markup.
    const std::u16string list =
        u"<table><tr><td class=\"title\"><a href=\"http://g.invalid/movie/heat-v1\">Heat</a></td>"
        u"<td class=\"year\"> 1995\r\n</td></tr>"
        // No year in this row: the next row's year is not taken.
        u"<tr><td class=\"title\"><a href=\"http://g.invalid/movie/tom-&amp;-jerry\">Tom &amp; Jerry</a></td></tr>"
        u"<tr><td class=\"year\">1983</td></tr>"   // no title cell
        u"<tr><td class=\"title\"><a href=\"/movie/cafe\">" + ByteChars("Caf\xc3\xa9") + u" <i>Noir</i></a></td>"
        u"<td class=\"year\">1999</td>";           // the last row lacks its "</tr>"
    // Entities stay as written in caption and key; the missing title cell gives an empty title and
    // key, and "Café Noir" comes from repaired bytes with "<i>" stripped.
    EXPECT_EQ(ReadResultRows(list), (std::vector<TResultRow>{
                                        {u"Heat (1995)", u"http://g.invalid/movie/heat-v1"},
                                        {u"Tom &amp; Jerry ()", u"http://g.invalid/movie/tom-&amp;-jerry"},
                                        {u" (1983)", u""},
                                        {u"Caf\u00e9 Noir (1999)", u"/movie/cafe"},
                                    }));
    // A page with no "<tr>" gives no rows.
    EXPECT_TRUE(ReadResultRows(u"<table><p>nothing</p></table>").empty());
}

TEST(GuidePages, Rating) {
    struct Case {
        std::u16string_view stars, text;
    };
    // Three full stars and a half give 2*3+1 = 7; markup with only an empty star gives "0", and no
    // markup gives empty text.
    const Case cases[] = {
        {u"<li class=\"star full\"></li><li class=\"star full\"></li><li class=\"star full\"></li>"
         u"<li class=\"star half\"></li><li class=\"star\"></li>",
         u"7"},
        {u"<li class=\"star\"></li>", u"0"},
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(RatingText(c.stars), c.text) << ToUtf8(c.stars);
}

TEST(GuidePages, Cover) {
    EXPECT_TRUE(HasPicture(u"http://g.invalid/images/heat.jpg"));
    // Any address containing "no-image" is refused, and so is an empty one.
    EXPECT_FALSE(HasPicture(u"http://g.invalid/img/no-image-movie.gif"));
    EXPECT_FALSE(HasPicture(u""));
}

// The title holds U+00C3 U+00A9, the UTF-8 bytes of "é" read as Latin-1, so the expected title
// checks the repair. The labels come in a different order than ReadFilmPage reads them.
const std::u16string kFilmPage =
    u"<div class=\"page-heading\"><h1>Caf\u00c3\u00a9 <b>Noir</b></h1></div>\r\n"
    u"<img class=\"cover-art\" src=\"http://g.invalid/images/cafe.jpg\" alt=\"Cafe Noir\">\r\n"
    u"<div class=\"star-blick\"><dl>\r\n"
    u"<dt>genres</dt><dd><ul class=\"warning-list\"><li><a href=\"/g/1\">Drama</a></li>\r\n<li>Romance</li></ul></dd>\r\n"
    u"<dt>sub-genres</dt><dd><ul class=\"warning-list\"><li>Period Film</li></ul></dd>\r\n"
    u"<dt>run time</dt><dd>97 min.</dd>\r\n"
    u"<dt>countries</dt><dd>USA</dd>\r\n"
    u"<dt>rovi rating</dt><dd><ul class=\"rating rovi\"><li class=\"star full\"></li><li class=\"star full\"></li>"
    u"<li class=\"star full\"></li><li class=\"star half\"></li></ul></dd>\r\n"
    u"<dt>directed by</dt><dd><ul class=\"warning-list\"><li>Director One</li></ul></dd>\r\n"
    u"</dl></div>\r\n"
    u"<div class=\"tab-title\"><h2>Synopsis</h2> <span>by <a>Writer One</a></span></div>\r\n"
    u"<div class=\"toggle-box\"><p>A <i>story</i>.</p></div>\r\n";

TEST(GuidePages, FilmPageValues) {
    const TFilmPage film = ReadFilmPage(kFilmPage);
    EXPECT_EQ(film.Title, u"Caf\u00e9 Noir");
    EXPECT_EQ(film.RunTime, u"97 min.");
    EXPECT_EQ(film.Countries, u"USA");
    EXPECT_EQ(RatingText(film.RatingStars), u"7");
    EXPECT_EQ(film.Directors, u"Director One");
    // The linked genre loses its tags, and the CR LF between the items is dropped.
    EXPECT_EQ(film.Genres, u"Drama, Romance");
    EXPECT_EQ(film.SubGenres, u"Period Film");
    EXPECT_EQ(film.Cover, u"http://g.invalid/images/cafe.jpg");
    // "A <i>story</i>." gives "A story." once tags are stripped.
    EXPECT_EQ(film.Synopsis.Text, u"A story.");
    EXPECT_EQ(film.Synopsis.Author, u"Writer One");

    // A page with no markers gives empty fields, yet the description keeps every label and ends
    // with the empty line that BuildDescription always adds.
    const TFilmPage bare = ReadFilmPage(u"<html><body>nothing here</body></html>");
    EXPECT_EQ(BuildDescription(bare, u"", {}, u""), u" - Rating:  - Genres:  ()\r\nDirector: \r\n\r\n\r\n");
}

TEST(GuidePages, CastAndCrewPage) {
    // The second cast row uses upper-case "<TR>" tags, and the actors' names hold two and three
    // blanks.
    const std::u16string page =
        u"<div class=\"description-box\"><h2>cast</h2><table>\r\n"
        u"<tr><td><a>Actor  One</a></td><td>Role One</td></tr>\r\n"
        u"<TR><td>Actor   Two</td><td>Role Two</td></TR>\r\n"
        u"</table></div>\r\n"
        u"<div class=\"profession-box\"><h2>crew</h2><dl>\r\n"
        u"<dt>Director</dt><dd>Director One</dd><dd>Second Value</dd>\r\n"
        u"<dt>Producer</dt><dd>Producer One</dd>\r\n"
        u"</dl></div>\r\n";
    const std::u16string cast = ReadCast(page);
    // ReadCast keeps the blanks and ends each row with "~~ ".
    EXPECT_EQ(cast, u"Actor  One||Role One~~ Actor   Two||Role Two~~ ");
    // CastLines deletes the two blanks and turns the three blanks into one.
    EXPECT_EQ(CastLines(cast), u"ActorOne ... Role One\r\nActor Two ... Role Two");
    // A label with two values gives the first; the next label still comes once.
    EXPECT_EQ(CastLines(ReadCrew(page)), u"Director ... Director One\r\nProducer ... Producer One");
}

TEST(GuidePages, DescriptionLayout) {
    TFilmPage film;
    film.RunTime = u"97 min.";
    film.RatingStars = u"<li class=\"star full\"><li class=\"star full\"><li class=\"star full\"><li class=\"star half\">";
    film.Genres = u"Drama, Romance";
    film.SubGenres = u"Period Film";
    film.Countries = u"USA";
    film.Directors = u"Director One";
    film.Synopsis = {u"A story.", u"Writer One"};
    // Sub-genres join with "," and no blank; the cast block's own break plus the one always added
    // make the empty line before the review.
    EXPECT_EQ(BuildDescription(film, u"Actor One||Role One~~ Actor Two||Role Two~~ ", {u"Fine.", u"Writer Two"},
                               u"Director||Director One~~ "),
              u"97 min. - Rating: 7 - Genres: Drama, Romance,Period Film (USA)\r\n"
              u"Director: Director One\r\n\r\n"
              u"AMG SYNOPSIS: A story. -- Writer One\r\n\r\n"
              u"Cast:\r\nActor One ... Role One\r\nActor Two ... Role Two\r\n\r\n"
              u"AMG REVIEW: Fine. -- Writer Two\r\n\r\n"
              u"PRODUCTION CREDITS:\r\nDirector ... Director One");

    // No rating, no sub-genres, no synopsis, review or crew.
    film.RatingStars.clear();
    film.SubGenres.clear();
    // With the synopsis, review and crew empty, those sections are left out; the empty rating
    // leaves two blanks after "Rating:".
    film.Synopsis = {};
    EXPECT_EQ(BuildDescription(film, u"Actor One||Role One~~ ", {}, u""),
              u"97 min. - Rating:  - Genres: Drama, Romance (USA)\r\n"
              u"Director: Director One\r\n\r\n"
              u"Cast:\r\nActor One ... Role One\r\n\r\n");
}

TEST(GuidePages, ValuesSentAsUtf8BytesComeOutAsTheirCharacters) {
    // Every value is sent as UTF-8 bytes, one character each: a no-break space, accented letters
    // and curly quotes. The toggle box has no closing div, which ReadReviewPage does not need.
    const std::u16string page = ByteChars(
        "<div class=\"star-blick\"><dt>run time</dt><dd>97\xc2\xa0min.</dd><dt>countries</dt><dd>C\xc3\xb4te d'Ivoire</dd>"
        "<dt>genres</dt><dd><ul class=\"warning-list\"><li>Com\xc3\xa9" "die</li></ul></dd></div>"
        "<div class=\"tab-title\"><span>by Ren\xc3\xa9</span></div><div class=\"toggle-box\"><p>\xe2\x80\x9cOui\xe2\x80\x9d</p>");
    const TFilmPage film = ReadFilmPage(page);
    EXPECT_EQ(film.RunTime, u"97\u00a0min.");
    EXPECT_EQ(film.Countries, u"C\u00f4te d'Ivoire");
    EXPECT_EQ(film.Genres, u"Com\u00e9die");
    EXPECT_EQ(film.Synopsis.Text, u"\u201cOui\u201d");
    EXPECT_EQ(film.Synopsis.Author, u"Ren\u00e9");
    // ReadReviewPage uses the same markers, so the film page's synopsis is also its review text.
    EXPECT_EQ(ReadReviewPage(page).Text, u"\u201cOui\u201d");
}

}  // namespace
}  // namespace hx::mediora
