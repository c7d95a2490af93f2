/*
 * Runs the look-up against the guide site. SearchMovie reads the match count from the search page,
 * lists that many results, lets the user pick one and passes its address to GetMovieInfo.
 * GetMovieInfo downloads the film page and lets ParseMovieInfo fill the host's current item from
 * it and from the film's cast-and-crew and review pages. Pages read for values go through
 * PageLines first, while the result list is read as downloaded.
 */
#include "plugins/mediora/Lookup.h"

#include "contract/PluginModule.h"
#include "platform/http.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "plugins/mediora/GuidePages.h"
#include "plugins/mediora/Markers.h"
#include "toolkit/SearchInfo.h"
#include "platform/dialogs.h"

namespace hx::mediora {

namespace {

void Message(const std::u16string& text) { MessageBox(text, u"mediora", mbOK); }

std::u16string DownloadLines(const std::u16string& address) { return PageLines(DownloadText(address)); }

}  // namespace

std::u16string GuideSiteAddress() {
    return Setting("mediora", "GuideSiteAddress", HX_DEFAULT_MEDIORA_GUIDESITEADDRESS);
}

std::u16string DownloadText(const std::u16string& address) {
    THttpRequest request;
    request.URL = address;
    request.UserAgent = UserAgent;
    return HttpGetText(request);
}

void SearchMovie(const std::u16string& query) {
    const std::int32_t count = ReadMatchCount(DownloadLines(GuideSiteAddress() + u"/search/movies/" + query));
    // Only 1 to 100 matches are listed; a negative count, which ParseCount accepts, falls through
    // every branch without a message.
    if (count >= 1 && count <= 100) {
        ListSearchResults(query, count);
        if (SearchResultCount() == 0) {
            Message(u"Sorry, movie not found!");
            return;
        }
        // Without a key, nothing is fetched and the function returns.
        const std::optional<std::u16string> key = ChooseSearchResultKey();
        if (!key) return;
        GetMovieInfo(*key);
        ClearSearchResults();
    } else if (count > 100) {
        Message(u"Sorry, there are too many possible matches, please adjust your search and retry.");
    } else if (count == 0) {
        Message(u"Sorry, no movies found.");
    }
}

void ListSearchResults(const std::u16string& query, std::int32_t count) {
    ClearSearchResults();
    const std::u16string list = DownloadText(GuideSiteAddress() + u"/search/ajax_more_results/movies/" + query +
                                             u"/0/" + Ascii(std::to_string(count)));
    // Rows are added in the order of the list, with the caption shown and the film page's address
    // as key.
    for (const TResultRow& row : ReadResultRows(list)) AddSearchResult(row.Caption, row.Key);
}

void GetMovieInfo(const std::u16string& address) { ParseMovieInfo(address, DownloadLines(address)); }

void ParseMovieInfo(const std::u16string& address, const std::u16string& page) {
    TDescriptorItem* item = CurrentItem;
    item->SourceURL = KeepItemText(address);
    item->Changed = 1;
    const TFilmPage film = ReadFilmPage(page);
    // A page without a title heading leaves the item's name as it was.
    if (!film.Title.empty()) item->Name = KeepItemText(film.Title);

    // Cast and crew come from separate downloads of the cast-and-crew address, and the review from
    // the film's review page.
    const std::u16string cast = ReadCast(DownloadLines(address + u"/cast_crew"));
    const TReview review = ReadReviewPage(DownloadLines(address + u"/review"));
    const std::u16string crew = ReadCrew(DownloadLines(address + u"/cast_crew"));

    item->Description = KeepItemText(BuildDescription(film, cast, review, crew));
    item->Changed = 1;
    // Keywords come from the item's name, which is the new title or, for a page without one, the
    // name the item already had.
    item->Keywords = KeepItemText(MakeKeywords(item->Name ? std::u16string_view(item->Name) : std::u16string_view()));
    // The description is handed over first, and the cover after it, only when HasPicture accepts
    // its address.
    SetDescription(HostHandle, item);
    if (HasPicture(film.Cover)) HandOverPicture(film.Cover);
}

}  // namespace hx::mediora
