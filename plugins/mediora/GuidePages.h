// The media-guide site's pages: the match count of a search page, the rows of the result list,
// the values of a film page, its cast-and-crew and review pages, and the description built from
// them. Portable: pages in, texts out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hx::mediora {

// The number of matches that a search page (read as lines) shows: 0 without the results phrase
// or when the count is no whole number. Digits may come in groups of three separated by ",", "."
// or a blank ("1,234"); a count beyond 32 bits is clamped.
std::int32_t ReadMatchCount(std::u16string_view searchPage);

struct TResultRow {
    std::u16string Caption;  // title " (" year ")"
    std::u16string Key;      // the film page's address, as the markup gives it
};

// One element per "<tr>" of the result list, in order; each row's title and year are read inside
// that row.
std::vector<TResultRow> ReadResultRows(std::u16string_view listPage);

// A synopsis or review and its author, read by the same markers from a film or review page.
struct TReview {
    std::u16string Text;
    std::u16string Author;
};

struct TFilmPage {
    std::u16string Title;  // empty when the page has no title heading
    std::u16string RunTime;
    std::u16string Countries;
    std::u16string RatingStars;  // the markup of the rating's stars
    std::u16string Directors;
    std::u16string Genres;
    std::u16string SubGenres;
    std::u16string Cover;  // the cover's address as the markup gives it
    TReview Synopsis;
};

// A film page read as lines.
TFilmPage ReadFilmPage(std::u16string_view page);
// The review page read as lines.
TReview ReadReviewPage(std::u16string_view page);
// The cast table of a cast-and-crew page as rows "cell||cell~~ ".
std::u16string ReadCast(std::u16string_view castCrewPage);
// The crew list of a cast-and-crew page in the same form.
std::u16string ReadCrew(std::u16string_view castCrewPage);

// Twice the full stars plus the half stars; empty when there are no stars' markup at all.
std::u16string RatingText(std::u16string_view ratingStars);
// True when the film has a cover to hand over (an address that is not the site's "no-image").
bool HasPicture(std::u16string_view cover);
// Rows as ReadCast gives them turned into lines: pairs of blanks deleted, "~~ " a line break,
// "||" a " ... ", without a line break after the last line.
std::u16string CastLines(std::u16string_view rows);

// The plain-text description of the film.
std::u16string BuildDescription(const TFilmPage& film, std::u16string_view cast, const TReview& review,
                                std::u16string_view crew);

}  // namespace hx::mediora
