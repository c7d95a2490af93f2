/*
 * Reads the guide site's pages by fixed markers and builds the film's plain-text description from
 * them. ReadMatchCount and ReadResultRows serve the search. ReadFilmPage, ReadCast, ReadCrew and
 * ReadReviewPage take the chosen film's pages and re-decode UTF-8 that came one byte per
 * character. BuildDescription then joins a TFilmPage, the cast and crew rows and a TReview into
 * one CR LF text, using RatingText and CastLines on the way. No state is shared, and each function
 * depends only on its arguments.
 */
#include "plugins/mediora/GuidePages.h"

#include <limits>

#include "platform/text.h"
#include "plugins/mediora/Markers.h"
#include "toolkit/VellPack.h"

namespace hx::mediora {

namespace {

// The line break of every built text, and the one CastLines trims from its end.
constexpr std::u16string_view kCrLf = u"\r\n";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A whole decimal number with an optional sign, its digits either in one run or in groups of
// three after a first group of one to three, with the same separator (",", "." or a blank)
// between every two groups. Saturates beyond 32 bits.
bool ParseCount(std::u16string_view text, std::int32_t& count) {
    bool negative = false;
    // A lone sign with no digits after it fails below, since the first group is then empty.
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    std::size_t group = 0;
    while (group < text.size() && IsDigit(text[group])) ++group;
    if (group == 0) return false;
    // Anything after the first run must be separator-plus-three-digits groups up to the very end:
    // "1,234" passes, "1,23" fails (fewer than four characters left), "1234,567" fails (first run
    // longer than three) and "1,234.567" fails (the separator changes at the second group).
    if (group < text.size()) {
        const char16_t separator = text[group];
        if (group > 3 || (separator != u',' && separator != u'.' && separator != u' ')) return false;
        for (std::size_t at = group; at < text.size(); at += 4)
            if (text.size() - at < 4 || text[at] != separator || !IsDigit(text[at + 1]) || !IsDigit(text[at + 2]) ||
                !IsDigit(text[at + 3]))
                return false;
    }
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    // Separators are skipped here. Once value passes kLimit it stops growing, so value*10+9 stays
    // well inside 64 bits, and eleven nines end up clamped to kLimit on the next line.
    for (char16_t c : text)
        if (IsDigit(c) && value <= kLimit) value = value * 10 + (c - u'0');
    if (value > kLimit) value = kLimit;
    // Since value is at most kLimit, -value is at least -kLimit and fits in 32 bits.
    count = static_cast<std::int32_t>(negative ? -value : value);
    return true;
}

// The list after a label of the film's info block, its items joined by ",".
std::u16string ListAfter(std::u16string_view block, std::u16string_view label) {
    // When the label is missing, TextAfter gives an empty view, so the result is empty even if
    // other warning lists exist on the page.
    return ListItems(RepairUtf8(TextBetween(TextAfter(block, label), u"<ul class=\"warning-list\">", u"</ul>")), u',');
}

}  // namespace

std::int32_t ReadMatchCount(std::u16string_view searchPage) {
    // Past the phrase, a missing span, a count of 0 and text that is no whole number all give 0 as
    // well.
    if (searchPage.find(u"Search results for ") == std::u16string_view::npos) return 0;
    std::int32_t count = 0;
    return ParseCount(Trim(TextBetween(searchPage, u"<span class=\"result-count\">", u"</span>")), count) ? count : 0;
}

std::vector<TResultRow> ReadResultRows(std::u16string_view listPage) {
    std::vector<TResultRow> rows;
    // Each pass takes one "<tr>" and the first "</tr>" after it, so a title or year is never taken
    // from a neighbouring row; a row lacking a cell gets an empty part.
    for (std::size_t from = 0;;) {
        const std::size_t start = listPage.find(u"<tr>", from);
        if (start == std::u16string_view::npos) break;
        // A last row without "</tr>" runs to the page's end and then ends the loop.
        const std::size_t end = listPage.find(u"</tr>", start + 4);
        const std::u16string_view row =
            listPage.substr(start + 4, end == std::u16string_view::npos ? std::u16string_view::npos : end - start - 4);
        const std::u16string_view cell = TextBetween(row, u"<td class=\"title\">", u"</td>");
        // Label and opening marker are the same, and FieldValue searches the opening marker from
        // where the label starts, so the title is what follows the cell's first `">` up to "</a>",
        // tags stripped and bytes repaired: `<a href="x">Heat</a>` gives "Heat".
        const std::u16string title = FieldValue(cell, u"\">", u"\">", u"</a>");
        const std::u16string year = Trim(TextBetween(row, u"<td class=\"year\">", u"</td>"));
        // The key is the raw href with entities as written; the caption is built even when title
        // or year is empty, giving "Tom &amp; Jerry ()" or " (1983)".
        rows.push_back({title + u" (" + year + u")", std::u16string(TextBetween(cell, u"<a href=\"", u"\">"))});
        if (end == std::u16string_view::npos) break;
        from = end + 5;
    }
    return rows;
}

TReview ReadReviewPage(std::u16string_view page) {
    TReview review;
    // Only the first paragraph after the first toggle box is taken; its tags are stripped before
    // the repair.
    review.Text = RepairUtf8(StripHTMLTags(TextBetween(TextAfter(page, u"<div class=\"toggle-box\">"), u"<p>", u"</p>")));
    const std::u16string byline =
        StripHTMLTags(TextBetween(TextBetween(page, u"<div class=\"tab-title\">", u"</div>"), u"<span>", u"</span>"));
    // The author is whatever follows the first "by " in the byline span; a byline without it gives
    // an empty author.
    review.Author = RepairUtf8(TextAfter(byline, u"by "));
    return review;
}

TFilmPage ReadFilmPage(std::u16string_view page) {
    TFilmPage film;
    // The heading is trimmed and repaired before its tags go, so "<h1>Caf" U+00C3 U+00A9 "
    // <b>Noir</b></h1>" gives "Café Noir".
    film.Title = StripHTMLTags(Trim(RepairUtf8(TextBetween(page, u"div class=\"page-heading\">", u"</div>"))));
    // Every other value is searched from the info block to the page's end, so the order of its
    // labels does not matter.
    const std::u16string_view block = TextAfter(page, u"<div class=\"star-blick\">");
    film.RunTime = FieldValue(block, u"<dt>run time</dt>", u"<dd>", u"</dd>");
    film.Countries = FieldValue(block, u"<dt>countries</dt>", u"<dd>", u"</dd>");
    // Kept as markup; RatingText counts its star classes later.
    film.RatingStars =
        TextBetween(TextAfter(block, u"<dt>rovi rating</dt>"), u"<ul class=\"rating rovi\">", u"</ul>");
    film.Directors = ListAfter(block, u"<dt>directed by</dt>");
    film.Genres = ListAfter(block, u"<dt>genres</dt>");
    film.SubGenres = ListAfter(block, u"<dt>sub-genres</dt>");
    film.Cover = TextBetween(page, u"<img class=\"cover-art\" src=\"", u"\" alt=");
    // The synopsis is read with the review page's markers, on the film page itself.
    film.Synopsis = ReadReviewPage(page);
    return film;
}

std::u16string ReadCast(std::u16string_view castCrewPage) {
    // Only text up to the box's first "</div>" is searched.
    const std::u16string_view box = TextBetween(castCrewPage, u"<div class=\"description-box\">", u"</div>");
    const std::u16string_view table = TextBetween(TextAfter(box, u"<h2>cast</h2>"), u"<table>", u"</table>");
    return RepairUtf8(TableRowsToText(table, u"~~ ", u"||"));
}

std::u16string ReadCrew(std::u16string_view castCrewPage) {
    const std::u16string_view box = TextBetween(castCrewPage, u"<div class=\"profession-box\">", u"</div>");
    // Each label and its first value become a table row of two cells.
    std::u16string list = ReplaceAll(TextBetween(TextAfter(box, u"<h2>crew</h2>"), u"<dl>", u"</dl>"), u"<dt>", u"<tr><td>");
    list = ReplaceAll(list, u"</dd>", u"</td></tr>");
    list = ReplaceAll(list, u"</dt>", u"</td>");
    // Example: "<dt>Director</dt><dd>One</dd><dd>Two</dd>" becomes
    // "<tr><td>Director</td><td>One</td></tr><td>Two</td></tr>". The second value has no "<tr>"
    // before it, so TableRowsToText skips it, and the next label still starts its own row.
    list = ReplaceAll(list, u"<dd>", u"<td>");
    return RepairUtf8(TableRowsToText(list, u"~~ ", u"||"));
}

std::u16string RatingText(std::u16string_view ratingStars) {
    // No markup gives empty text, while markup with neither full nor half stars gives "0".
    if (ratingStars.empty()) return {};
    // Each full star counts two and each half one: three full and one half give 7.
    const std::int32_t stars =
        2 * CountOccurrences(ratingStars, u"star full") + CountOccurrences(ratingStars, u"star half");
    return Ascii(std::to_string(stars));
}

bool HasPicture(std::u16string_view cover) {
    return !cover.empty() && cover.find(u"no-image") == std::u16string_view::npos;
}

std::u16string CastLines(std::u16string_view rows) {
    // Pairs of blanks go before the markers are replaced, so the blanks of " ... " stay, while the
    // two blanks in "Actor  One" vanish to give "ActorOne".
    std::u16string lines = ReplaceAll(ReplaceAll(RemovePairsOfBlanks(rows), u"~~ ", kCrLf), u"||", u" ... ");
    if (lines.ends_with(kCrLf)) lines.resize(lines.size() - kCrLf.size());
    return lines;
}

std::u16string BuildDescription(const TFilmPage& film, std::u16string_view cast, const TReview& review,
                                std::u16string_view crew) {
    std::u16string genres = film.Genres;
    // Sub-genres follow a bare ",": "Drama, Romance" and "Period Film" give "Drama, Romance,Period
    // Film".
    if (!film.SubGenres.empty()) (genres += u',') += film.SubGenres;
    // Empty values keep their labels, so a page with no values still gives " - Rating:  - Genres:
    // ()".
    std::u16string text = film.RunTime + u" - Rating: " + RatingText(film.RatingStars) + u" - Genres: " + genres +
                          u" (" + film.Countries + u")\r\nDirector: " + film.Directors + u"\r\n\r\n";
    if (!film.Synopsis.Text.empty())
        text += u"AMG SYNOPSIS: " + film.Synopsis.Text + u" -- " + film.Synopsis.Author + u"\r\n\r\n";
    if (!cast.empty()) text += u"Cast:\r\n" + CastLines(cast) + u"\r\n";
    // This break is added whichever sections are present, so the text always has an empty line
    // before the review part.
    text += kCrLf;
    if (!review.Text.empty()) text += u"AMG REVIEW: " + review.Text + u" -- " + review.Author + u"\r\n\r\n";
    // The crew comes last, and CastLines drops its final break, so the text ends on the last crew
    // line.
    if (!crew.empty()) text += u"PRODUCTION CREDITS:\r\n" + CastLines(crew);
    return text;
}

}  // namespace hx::mediora
