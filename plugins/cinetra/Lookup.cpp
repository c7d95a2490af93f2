/*
 * Runs a title search on the movie site and fills the current descriptor item from the title the
 * user picks. SearchTitle builds the search address from the prefix setting and the domain suffix,
 * downloads the results page and fills the host's result list. It then lets the user choose a
 * result and passes the chosen key to ParseTitlePage, which reads the title, credits and plot
 * pages. LastSearchURL is shared state: DownloadText sends it as referer on every request, and
 * SearchTitle updates it only after its own download returns.
 */
#include "plugins/cinetra/Lookup.h"

#include "platform/dialogs.h"
#include "platform/http.h"
#include "platform/settings.h"
#include "plugins/cinetra/SearchPage.h"
#include "plugins/cinetra/TitlePage.h"
#include "contract/PluginModule.h"
#include "toolkit/SearchInfo.h"

namespace hx::cinetra {

std::u16string LastSearchURL;

std::u16string SiteAddressPrefix() {
    return Setting("cinetra", "SiteAddressPrefix", HX_DEFAULT_CINETRA_SITEADDRESSPREFIX);
}

// Redirects are followed up to 15 times; before any search has completed the referer is the empty
// default of LastSearchURL.
std::u16string DownloadText(const std::u16string& address) {
    THttpRequest request;
    request.URL = address;
    request.UserAgent = UserAgent;
    request.Referer = LastSearchURL;
    request.MaxRedirects = 15;
    return HttpGetText(request);
}

// The query is appended as given, so with RunSearch's u"com" the address is prefix + "com/find?q="
// + query.
void SearchTitle(const std::u16string& query, const std::u16string& domain) {
    const std::u16string prefix = SiteAddressPrefix();
    const std::u16string address = prefix + domain + u"/find?q=" + query;
    const std::u16string page = DownloadText(address);
    // Only now: the search request itself carried the previous search's address.
    LastSearchURL = address;

    // The list is cleared first so results of an earlier search never mix in; an empty list means
    // the page yielded nothing usable.
    ClearSearchResults();
    for (const TSearchEntry& entry : ReadSearchPage(page, prefix, domain)) AddSearchResult(entry.Caption, entry.Key);
    if (SearchResultCount() == 0) {
        MessageBox(u"Sorry, movie not found!", u"cinetra", mbOK);
        return;
    }
    // An empty optional means the user picked nothing, and the item is left untouched.
    const std::optional<std::u16string> key = ChooseSearchResultKey();
    if (!key) return;
    ParseTitlePage(*key);
    ClearSearchResults();
}

// Subpage addresses are built by appending "fullcredits" and "plotsummary" directly, so address
// must end with a slash; an empty main page stops before those two requests.
void ParseTitlePage(const std::u16string& address) {
    const std::u16string main = RemoveLineBreaks(DownloadText(address));
    if (main.empty()) return;
    const TTitlePage title = ReadTitlePage(main);
    const TCredits credits = ReadCreditsPage(DownloadText(address + u"fullcredits"));
    const std::vector<std::u16string> plot = ReadPlotPage(DownloadText(address + u"plotsummary"));
    const TTitleFields fields = BuildFields(title, credits, plot);

    TDescriptorItem* item = CurrentItem;
    // Only the name is kept when the parsed one is empty; description, source and keywords are
    // replaced even with empty text, and Changed is set before SetDescription hands the item to
    // the host.
    if (!fields.Name.empty()) item->Name = KeepItemText(fields.Name);
    item->Description = KeepItemText(fields.Description);
    item->SourceURL = KeepItemText(address);
    item->Changed = 1;
    item->Keywords = KeepItemText(fields.Keywords);
    SetDescription(HostHandle, item);
    if (!title.Picture.empty()) HandOverPicture(title.Picture);
}

}  // namespace hx::cinetra
