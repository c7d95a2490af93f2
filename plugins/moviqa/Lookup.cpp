/*
 * Looks up a film with the movie-database service. A search address is built from the configured
 * service address and API key. Its downloaded bytes are parsed into matches that fill the host's
 * search-result list, and the key the user chooses drives a second request for the film's details.
 * Those details fill the current descriptor item and its picture is handed over. LastSearchURL is
 * shared state: every request sends it as referer, and SearchMovies replaces it only after its own
 * download.
 */
#include "plugins/moviqa/Lookup.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/settings.h"
#include "plugins/moviqa/MovieAnswers.h"
#include "contract/PluginModule.h"
#include "toolkit/SearchInfo.h"

namespace hx::moviqa {

// Empty until a search has gone out, so the very first search request carries an empty referer.
std::u16string LastSearchURL;

namespace {

std::u16string DatabaseServiceAddress() {
    return Setting("moviqa", "DatabaseServiceAddress", HX_DEFAULT_MOVIQA_DATABASESERVICEADDRESS);
}

std::u16string ApiKey() { return Setting("moviqa", "ApiKey", HX_DEFAULT_MOVIQA_APIKEY); }

}  // namespace

std::string DownloadText(const std::u16string& address) {
    THttpRequest request;
    request.URL = address;
    request.UserAgent = UserAgent;
    request.Referer = LastSearchURL;
    // The referer holds the key: it goes to the service's own host only.
    request.RefererToOtherHosts = false;
    request.MaxRedirects = 15;
    TMemoryStream body;
    // Any Exception from the request ends here as an empty string, so to the parsers a failed
    // request and an empty body look alike.
    try {
        HttpGet(request, body);
    } catch (const Exception&) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(body.Memory()), body.Bytes().size());
}

void DownloadToFile(const std::u16string& address, const std::u16string& fileName) {
    try {
        // The call is qualified so the host's function runs; the unqualified name would resolve to
        // this function and recurse.
        hx::DownloadToFile(address, fileName);
    } catch (const EHttpError&) {
        // Whatever part of the picture arrived is no picture.
        RemoveFile(fileName);
        throw;
    }
}

void SearchMovies(const std::u16string& query) {
    const std::u16string address = SearchAddress(DatabaseServiceAddress(), ApiKey(), query);
    const std::string answer = DownloadText(address);
    // Only now: the search request itself carried the previous search's address.
    LastSearchURL = address;

    ClearSearchResults();
    for (const TMovieMatch& match : ReadSearchAnswer(answer)) AddSearchResult(match.Caption, match.Key);
    // A failed download or an answer of another kind also lands here, since either yields no
    // matches.
    if (SearchResultCount() == 0) {
        MessageBox(u"Sorry, movie not found!", u"moviqa", mbOK);
        return;
    }
    const std::optional<std::u16string> id = ChooseSearchResultKey();
    if (!id) return;
    LoadMovieDetails(*id);
    ClearSearchResults();
}

void LoadMovieDetails(const std::u16string& id) {
    // A failed download yields an empty body and so no details, and the item is then left
    // untouched.
    const std::optional<TMovieDetails> details = ReadMovieDetails(DownloadText(DetailAddress(DatabaseServiceAddress(), ApiKey(), id)));
    if (!details) return;
    TDescriptorItem* item = CurrentItem;
    item->Name = KeepItemText(details->Name);
    item->Description = KeepItemText(details->Description);
    item->SourceURL = KeepItemText(details->SourceURL);
    item->Changed = 1;
    item->Keywords = KeepItemText(details->Keywords);
    SetDescription(HostHandle, item);
    // Passes this file's DownloadToFile, so a failed picture download deletes the partial file and
    // raises.
    HandOverPicture(details->PictureURL, DownloadToFile);
}

}  // namespace hx::moviqa
