// Title pages for the tests and the benchmark: a small one with every value, and the same page
// grown to the size of the site's real pages, which are full of links.
#pragma once

#include <string>
#include <string_view>

namespace hx::cinetra::test {

inline const std::u16string kHeatTitlePage =
    u"<html><head><title>Heat (1995)</title></head>\r\n<body>\r\n"
    u"<div id=\"title-overview\"><div class=\"title-overview/primary\" id=\"poster\">\r\n"
    u"<a href=\"/media/1\"><img src=\"http://pics.invalid/heat.jpg?size=big\" alt=\"Heat\" /></a></div>\r\n"
    u"<h1 class=\"header\">\r\n  Heat\r\n  <span class=\"nobr\">(<a href=\"/year/1995/\">1995</a>)</span></h1>\r\n"
    u"<h4 class=\"inline\">Runtime:</h4>\r\n <time itemprop=\"duration\" datetime=\"PT170M\">170 min</time>\r\n"
    u"<a href=\"/keyword/action\"> Action </a> | <a href=\"/keyword/crime\">Crime</a>"
    u" | <a href=\"/keyword/film noir\">Not a genre</a>\r\n"
    u"<span itemprop=\"ratingValue\">8.2</span>\r\n"
    u"<p itemprop=\"description\">\r\n A group of <b>professional</b> bank robbers &amp; a detective.\r\n</p>\r\n"
    u"<a href=\"/name/nm1/\" itemprop=\"actors\"\r\n  > Al Pacino </a>,\r\n"
    u"<a href=\"/name/nm2/\" itemprop=\"actors\"\r\n  >Robert De Niro</a>\r\n"
    u"</body></html>\r\n";

// The page with blocks of navigation links (each with `">` in it) after <body> and before </body>,
// a quarter before the page's values and the rest after them, until it holds size characters.
inline std::u16string LargeTitlePage(std::u16string_view page, std::size_t size) {
    auto links = [](std::size_t count) {
        std::u16string text;
        for (std::size_t i = 0; text.size() < count; ++i) {
            std::string block = "<div class=\"nav\"><a href=\"/chart/top?ref_=nv_" + std::to_string(i) +
                                "\">Top Rated</a> | <a href=\"/search/title?genres=drama&amp;ref_=" +
                                std::to_string(i) + "\">Drama</a> | <a href=\"/news/ni" + std::to_string(i) +
                                "/\"><img src=\"/images/n.png\" alt=\"News\" /></a></div>\r\n";
            text.append(block.begin(), block.end());
        }
        return text;
    };
    const std::size_t room = size > page.size() ? size - page.size() : 0;
    const std::size_t body = page.find(u"<body>") + 6;
    const std::size_t end = page.rfind(u"</body>");
    return std::u16string(page.substr(0, body)) + links(room / 4) + std::u16string(page.substr(body, end - body)) +
           links(room - room / 4) + std::u16string(page.substr(end));
}

}  // namespace hx::cinetra::test
