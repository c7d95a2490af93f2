// The look-up against the media-guide site: the search with its match count, the result list,
// the choice and the chosen film's pages.
#pragma once

#include <cstdint>
#include <string>

namespace hx::mediora {

// The scheme and host name of the media-guide site, without a trailing slash (a setting).
std::u16string GuideSiteAddress();

// The body of a GET request for address as text; redirects and failures raise.
std::u16string DownloadText(const std::u16string& address);

// Searches for query (already encoded), lets the user choose and describes the chosen film; a
// count out of range or an empty list ends with a message.
void SearchMovie(const std::u16string& query);

// Fills SearchResults with the count matches of query, fetched as one list.
void ListSearchResults(const std::u16string& query, std::int32_t count);

// Reads the film page at address and describes the film.
void GetMovieInfo(const std::u16string& address);

// Fills the item from the film page (read as lines) and the film's other pages, hands the
// description over and then the cover.
void ParseMovieInfo(const std::u16string& address, const std::u16string& page);

}  // namespace hx::mediora
