/*
 * Reads a title's main, credits and plot pages with TRegex patterns and builds the item's name,
 * description and keywords from them. Each reader sets its page as the subject once, then swaps
 * patterns on the same TRegex, taking group 1 of the first match or joining it over all matches.
 * The main page comes without CR and LF, while the credits and plot pages keep theirs, so "."
 * there stops at each line end. Values keep their character references until BuildDescription
 * decodes the whole text again.
 */
#include "plugins/cinetra/TitlePage.h"

#include "plugins/cinetra/Regex.h"
#include "plugins/cinetra/Runtime.h"
#include "toolkit/SearchInfo.h"
#include "toolkit/VellPack.h"

namespace hx::cinetra {
namespace {

// The lazy tag skip leaves the group to stop at the first "<" after the heading opens, so
// "<h1>Heat&nbsp;<a ..." gives "Heat&nbsp;", still encoded.
constexpr std::u16string_view kTitle = u"<h1.*?>\\s*(.*?)\\s*<";
constexpr std::u16string_view kYear = u"<a href=\"/year/.+?>(.*?)</a";
constexpr std::u16string_view kGenre = u"<a href\\=\"/keyword/[\\w\\-]+\">(.*?)</a>";
constexpr std::u16string_view kRating = u"<span itemprop=\"ratingValue\">(\\d{1,2}\\.\\d)";
constexpr std::u16string_view kSummary = u"<p itemprop=\"description\">\\s*(.*?)\\s*</p>";
constexpr std::u16string_view kStar = u"itemprop=\"actors\"\\s+>(.+?)<";
constexpr std::u16string_view kPoster = u"title-overview/primary.*?><img src=\"(.*?)\"";

constexpr std::u16string_view kDirector = u"name=\"directors\".*?>.*?/name/nm\\d+/.*?>(.*?)</a";
constexpr std::u16string_view kWriter = u"name=\"writers\".*?>.*?/name/nm\\d+/.*?>(.*?)</a";
constexpr std::u16string_view kCastRow =
    u"<td class=\"nm\">.*?/name/nm\\d+/.*?>(.*?)</a>.*?<td class=\"char\">(.*?)</td>";

// Each repetition must start with a blank, so a paragraph matches only when its text is empty or
// begins with a blank: "\nthree\n" is read, "one\ntwo" is not.
constexpr std::u16string_view kPlotParagraph = u"<p class=\"plotpar\">(\\s.*?)*?</p>";

constexpr std::u16string_view kLineEnd = u"\r\n";

std::u16string FirstValue(TRegex& re, std::u16string_view pattern) {
    re.SetPattern(pattern);
    return re.FirstValue();
}

// Group 1 of every match, trimmed, joined by ", ".
std::u16string JoinMatches(TRegex& re, std::u16string_view pattern) {
    std::u16string joined;
    re.SetPattern(pattern);
    re.ForEachMatch([&] {
        // GroupCount is the highest group that took part, -1 without a match, so this skips a
        // match whose group 1 is absent.
        if (re.GroupCount() <= 0) return;
        if (!joined.empty()) joined += u", ";
        joined += Trim(re.Group(1));
    });
    return joined;
}

}  // namespace

std::u16string RemoveLineBreaks(std::u16string_view page) {
    std::u16string result;
    result.reserve(page.size());
    for (char16_t c : page)
        if (c != u'\r' && c != u'\n') result += c;
    return result;
}

TTitlePage ReadTitlePage(std::u16string_view page) {
    TRegex re;
    re.SetSubject(page);
    TTitlePage title;
    title.Title = Trim(FirstValue(re, kTitle));
    title.Year = FirstValue(re, kYear);
    // The runtime comes from FindRuntime's linear scan of the same page, not from TRegex; no match
    // gives an empty string, and Trim drops the blanks the group keeps before "</time".
    title.Runtime = Trim(FindRuntime(page).value_or(u""));
    title.Genres = JoinMatches(re, kGenre);
    title.Rating = FirstValue(re, kRating);
    title.Summary = FirstValue(re, kSummary);
    title.Stars = JoinMatches(re, kStar);
    title.Picture = FirstValue(re, kPoster);
    return title;
}

TCredits ReadCreditsPage(std::u16string_view page) {
    TRegex re;
    re.SetSubject(page);
    TCredits credits;
    // This decoding turns "&amp;amp;" into "&amp;"; the one at the end of BuildDescription makes
    // it "&".
    credits.Director = Trim(DecodeHTMLEntities(FirstValue(re, kDirector)));
    credits.Writer = Trim(DecodeHTMLEntities(FirstValue(re, kWriter)));
    re.SetPattern(kCastRow);
    re.ForEachMatch([&] {
        if (re.GroupCount() < 2) return;
        // Each row is five spaces, name and role without tags joined by "  ...  ", then CR LF.
        credits.CastRows += u"     " + Trim(StripHTMLTags(re.Group(1))) + u"  ...  " +
                            Trim(StripHTMLTags(re.Group(2))) + std::u16string(kLineEnd);
    });
    return credits;
}

std::vector<std::u16string> ReadPlotPage(std::u16string_view page) {
    TRegex re;
    re.SetSubject(page);
    re.SetPattern(kPlotParagraph);
    std::vector<std::u16string> paragraphs;
    re.ForEachMatch([&] { paragraphs.push_back(Trim(DecodeHTMLEntities(StripHTMLTags(re.Group(0))))); });
    return paragraphs;
}

std::u16string BuildTitle(const TTitlePage& title) {
    std::u16string name = DecodeHTMLEntities(title.Title);
    // The year is tested trimmed but appended as it stands: " 1995" gives "Heat ( 1995)", and a
    // blank year adds nothing.
    if (!Trim(title.Year).empty()) name += u" (" + title.Year + u")";
    return name;
}

std::u16string BuildDescription(const TTitlePage& title, const TCredits& credits,
                                const std::vector<std::u16string>& plot) {
    std::u16string text;
    auto line = [&text](std::u16string_view content) {
        text += content;
        text += kLineEnd;
    };
    line(title.Runtime + u" - Rating: " + title.Rating + u" - Genres: " + title.Genres);
    line(u"");
    line(title.Summary);
    line(u"");
    line(u"Director: " + credits.Director);
    line(u"Writer: " + credits.Writer);
    line(u"Stars: " + title.Stars);
    line(u"");
    line(u"Plot: ");
    for (const std::u16string& paragraph : plot) {
        line(paragraph);
        line(u"");
    }
    line(u"Cast: ");
    text += credits.CastRows;
    // Everything is decoded once more, the values decoded above included.
    return DecodeHTMLEntities(text);
}

TTitleFields BuildFields(const TTitlePage& title, const TCredits& credits,
                         const std::vector<std::u16string>& plot) {
    TTitleFields fields;
    const std::u16string name = BuildTitle(title);
    // A blank title with a year gives no name, though the keywords are still made from " (1995)".
    if (!Trim(DecodeHTMLEntities(title.Title)).empty()) fields.Name = name;
    fields.Description = BuildDescription(title, credits, plot);
    fields.Keywords = MakeKeywords(name);
    return fields;
}

}  // namespace hx::cinetra
