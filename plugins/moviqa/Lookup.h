// The look-up against the movie-database service: the search, the choice and the chosen film's
// details.
#pragma once

#include <string>

namespace hx::moviqa {

// Address of the last search request, failed or not; requests to the service send it as
// referer. It holds the API key, so it is never logged or shown.
extern std::u16string LastSearchURL;

// The body of a GET request for address, as the bytes that arrived; empty when the request
// failed.
std::string DownloadText(const std::u16string& address);
// Writes the body of the address into the file; a failed request deletes the file and raises.
void DownloadToFile(const std::u16string& address, const std::u16string& fileName);

// Searches for query (already encoded), lets the user choose and describes the chosen film.
void SearchMovies(const std::u16string& query);
// Reads the details of the film with the service's id, fills the item and hands over its picture.
void LoadMovieDetails(const std::u16string& id);

}  // namespace hx::moviqa
