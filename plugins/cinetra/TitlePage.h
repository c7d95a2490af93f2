// Reading a title's main, credits and plot pages and building what the item receives from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hx::cinetra {

struct TTitlePage {
    std::u16string Title;    // trimmed, still with its character references
    std::u16string Year;     // as the page has it
    std::u16string Runtime;
    std::u16string Genres;   // joined by ", "
    std::u16string Rating;
    std::u16string Summary;  // keeps any markup inside it
    std::u16string Stars;    // joined by ", "
    std::u16string Picture;  // the poster's address, empty when there is none
};

struct TCredits {
    std::u16string Director;
    std::u16string Writer;
    std::u16string CastRows;  // one line per cast member, each ending with CR LF
};

// What the item gets from the three pages.
struct TTitleFields {
    std::u16string Name;  // empty when the title page gave no title: the item keeps its name
    std::u16string Description;
    std::u16string Keywords;
};

// The main page without its CR and LF characters, so that its patterns see one line.
std::u16string RemoveLineBreaks(std::u16string_view page);

// page: the main page with its line breaks removed.
TTitlePage ReadTitlePage(std::u16string_view page);
TCredits ReadCreditsPage(std::u16string_view page);
// The plot paragraphs, without markup, decoded and trimmed.
std::vector<std::u16string> ReadPlotPage(std::u16string_view page);

// The item's name: the decoded title and, when the page names a year, the year in parentheses.
std::u16string BuildTitle(const TTitlePage& title);
// The description text, every line ending with CR LF.
std::u16string BuildDescription(const TTitlePage& title, const TCredits& credits,
                                const std::vector<std::u16string>& plot);
TTitleFields BuildFields(const TTitlePage& title, const TCredits& credits,
                         const std::vector<std::u16string>& plot);

}  // namespace hx::cinetra
