/*
 * Checks the answer readers and the address builders. Answers are built by wrapping inner XML in a
 * declaration and a top element, and the results are compared as UTF-8 text. The search cases
 * check which children become matches and how their captions and keys are formed. The detail cases
 * cover a full film, sparse and unusual films, and answers that hold no film. The last test checks
 * the addresses and the percent-encoding of ids.
 */
#include <gtest/gtest.h>

#include "platform/text.h"
#include "plugins/moviqa/MovieAnswers.h"

namespace hx::moviqa {
namespace {

// Declares UTF-8, uses the service's top element unless another is given, and puts an
// opensearch:Query sibling before the inner XML, so the readers must find "movies" past other
// children.
std::string Answer(const std::string& inner, const std::string& root = "OpenSearchDescription") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + "><opensearch:Query searchTerms=\"x\"/>" + inner +
           "</" + root + ">";
}

// Converts matches to UTF-8 pairs so that they compare against byte literals and print readably on
// failure.
std::vector<std::pair<std::string, std::string>> Listed(std::string_view answer) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& m : ReadSearchAnswer(answer)) out.emplace_back(ToUtf8(m.Caption), ToUtf8(m.Key));
    return out;
}

TEST(SearchAnswer, EveryChildOfMoviesIsAMatch) {
    using List = std::vector<std::pair<std::string, std::string>>;
    // Per the tables, child tags such as movie, film or x are all matches. A tag spelled NAME is
    // still read, a missing released gives "()", and a missing id gives "-1". With an ISO-8859-1
    // declaration, byte E9 comes back as UTF-8 C3 A9, and a lower-case top element yields nothing.
    const struct {
        const char* what;
        std::string answer;
        List listed;
    } cases[] = {
        {"names, years and ids",
         Answer("<movies><movie><name>Alien</name><released>1979-05-25</released><id>348</id></movie>"
                "<film><id>8077</id><name>Alien 3</name></film>"
                "<x><NAME>Alien</NAME><Released>1979</Released></x></movies>"),
         {{"Alien (1979)", "348"}, {"Alien 3 ()", "8077"}, {"Alien (1979)", "-1"}}},
        {"letters beyond ASCII and references arrive intact",
         Answer("<movies><movie><name>Am\xC3\xA9lie &amp; L&#xE9;on \xE2\x80\x93 \xE5\xAD\x90</name>"
                "<released>2001-04-25</released><id>194</id></movie></movies>"),
         {{"Am\xC3\xA9lie & L\xC3\xA9on \xE2\x80\x93 \xE5\xAD\x90 (2001)", "194"}}},
        {"a declared single-byte encoding decides",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><OpenSearchDescription><movies><m><name>Caf\xE9</name>"
         "<id>7</id></m></movies></OpenSearchDescription>",
         {{"Caf\xC3\xA9 ()", "7"}}},
        {"movies holding only text", Answer("<movies>Nothing found.</movies>"), {}},
        {"no movies element", Answer("<other><movie><name>A</name></movie></other>"), {}},
        {"another top element", Answer("<movies><movie><name>A</name></movie></movies>", "opensearchdescription"), {}},
        {"an empty answer", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Listed(c.answer), c.listed) << c.what;
}

// Exercises a doubly escaped URL, entity text inside CDATA, and the jobs "actor" and Producer that
// are skipped. Two Screenplay persons are joined, a character ends in a "&#10;" newline, and
// several images elements each hold images.
const std::string kFullFilm = Answer(
    "<movies><movie>"
    "<name>Alien</name><released>1979-05-25</released><url>http://db.example/movie/348?a=1&amp;b=&amp;lt;</url>"
    "<overview><![CDATA[In deep space, the crew of the &lt;i&gt;Nostromo&lt;/i&gt;&br;answers a call.]]></overview>"
    "<rating>8.2</rating><runtime>117</runtime><trailer></trailer>"
    "<categories><category type=\"genre\" name=\"Horror\"/><category name=\"Science Fiction\"/></categories>"
    "<cast><person job=\"Director\" name=\"A\"/><person job=\"Screenplay\" name=\"B\"/>"
    "<person job=\"actor\" name=\"Lower\" character=\"x\"/><person job=\"Producer\" name=\"P\"/>"
    "<person job=\"Screenplay\" name=\"C\"/><person job=\"Actor\" name=\"D\" character=\"E\"/>"
    "<person job=\"Actor\" name=\"Sigourney &amp; Co\" character=\"Ripley&#10;\"/></cast>"
    "<images><image type=\"poster\" url=\"http://img.example/first.jpg\"/>"
    "<image type=\"backdrop\" url=\"http://img.example/second.jpg\"/></images><images><image url=\"http://img.example/third.jpg\"/></images>"
    "</movie></movies>");

TEST(MovieDetails, FullFilm) {
    const auto details = ReadMovieDetails(kFullFilm);
    ASSERT_TRUE(details);
    // "&br;" becomes a CRLF, an empty trailer still keeps its label, and Ripley's newline comes
    // before the cast line's own CRLF.
    EXPECT_EQ(ToUtf8(details->Description),
              "117 min - Rating: 8.2 - Genres: Horror, Science Fiction\r\n"
              "\r\n"
              "In deep space, the crew of the <i>Nostromo</i>\r\nanswers a call.\r\n"
              "\r\n"
              "Trailer: \r\n"
              "\r\n"
              "Director: A\r\n"
              "Screenplay: B, C\r\n"
              "\r\n"
              "Cast: \r\n"
              "     D  ...  E\r\n"
              "     Sigourney & Co  ...  Ripley\n\r\n");
    EXPECT_EQ(ToUtf8(details->Name), "Alien (1979)");
    // Keywords come from the name with its year, in lower case: "Alien (1979)" gives "alien,
    // 1979".
    EXPECT_EQ(ToUtf8(details->Keywords), "alien, 1979");
    EXPECT_EQ(ToUtf8(details->SourceURL), "http://db.example/movie/348?a=1&b=&lt;");  // not decoded again
    // The first image of the first images element wins over the backdrop and the later element.
    EXPECT_EQ(ToUtf8(details->PictureURL), "http://img.example/first.jpg");
}

TEST(MovieDetails, SparseAndUnusualFilms) {
    // With only a name, every section label still appears with empty values. In " -01" the year
    // part is blank, so nothing is appended, and "&amp;amp;" ends as "&" after the parser and the
    // HTML decoding. An image without url gives an empty picture, and both "&#233;" and literal
    // bytes come out as UTF-8.
    const struct {
        const char* what;
        std::string movie;
        std::string name, description, keywords, picture;
    } cases[] = {
        {"only a name", "<movie><name>Up</name></movie>", "Up",
         " min - Rating:  - Genres: \r\n\r\n\r\n\r\nTrailer: \r\n\r\nDirector: \r\nScreenplay: \r\n\r\nCast: \r\n", "", ""},
        {"a blank year, an image without url",
         "<MOVIE><Name>Heat &amp;amp; Dust</Name><released> -01</released><images><image/></images></MOVIE>",
         "Heat & Dust",
         " min - Rating:  - Genres: \r\n\r\n\r\n\r\nTrailer: \r\n\r\nDirector: \r\nScreenplay: \r\n\r\nCast: \r\n",
         "heat, dust", ""},
        {"letters beyond ASCII in texts and attributes",
         "<movie><name>L\xC3\xA9on</name><released>1994</released><overview>Mathilda \xE2\x80\x94 12</overview>"
         "<categories><c name=\"Drame &#233;\xC3\xA9\"/></categories>"
         "<cast><p job=\"Actor\" name=\"Jean R\xC3\xA9no\" character=\"L&#xE9;on\"/></cast>"
         "<images><image url=\"http://i/\xC3\xA9.jpg\"/></images></movie>",
         "L\xC3\xA9on (1994)",
         " min - Rating:  - Genres: Drame \xC3\xA9\xC3\xA9\r\n\r\nMathilda \xE2\x80\x94 12\r\n\r\nTrailer: \r\n\r\n"
         "Director: \r\nScreenplay: \r\n\r\nCast: \r\n     Jean R\xC3\xA9no  ...  L\xC3\xA9on\r\n",
         "l\xC3\xA9on, 1994", "http://i/\xC3\xA9.jpg"},
    };
    for (const auto& c : cases) {
        // Wraps each film in movies under the service's top element, so only the film differs
        // between cases.
        const auto details = ReadMovieDetails(Answer("<movies>" + c.movie + "</movies>"));
        ASSERT_TRUE(details) << c.what;
        EXPECT_EQ(ToUtf8(details->Name), c.name) << c.what;
        EXPECT_EQ(ToUtf8(details->Description), c.description) << c.what;
        EXPECT_EQ(ToUtf8(details->Keywords), c.keywords) << c.what;
        EXPECT_EQ(ToUtf8(details->PictureURL), c.picture) << c.what;
    }
}

TEST(MovieDetails, AnswersWithoutAFilmGiveNothing) {
    // Respectively: a child named film instead of movie, another top element, a movie not under
    // movies, and an empty body.
    for (const std::string& answer : {Answer("<movies><film><name>A</name></film></movies>"),
                                      Answer("<movies><movie><name>A</name></movie></movies>", "Other"),
                                      Answer("<movie><name>A</name></movie>"), std::string()})
        EXPECT_FALSE(ReadMovieDetails(answer)) << answer;
}

TEST(Addresses, SearchAndDetails) {
    // The query is appended unchanged, "+" included.
    EXPECT_EQ(ToUtf8(SearchAddress(u"http://db.example", u"7f04a9e6b3d18c5f2e7a90b4d61c3e85", u"alien+3")),
              "http://db.example/2.1/Movie.search/en/xml/7f04a9e6b3d18c5f2e7a90b4d61c3e85/alien+3");
    // Unreserved characters survive, while "/" and "?" are encoded, so an id cannot add path
    // segments or a query; "é" becomes its two UTF-8 bytes.
    const std::pair<std::u16string, std::string> ids[] = {
        {u"348", "348"},           {u"-1", "-1"},
        {u"a-b.c_d~e", "a-b.c_d~e"}, {u"../x?y", "..%2Fx%3Fy"},
        {u"a b#c%", "a%20b%23c%25"}, {u"\u00e9", "%C3%A9"},
    };
    for (const auto& [id, encoded] : ids)
        EXPECT_EQ(ToUtf8(DetailAddress(u"http://db.example", u"k", id)), "http://db.example/2.1/Movie.getInfo/en/xml/k/" + encoded);
}

}  // namespace
}  // namespace hx::moviqa
