// The look-up against the movie-title site: the search, the choice and the chosen title's pages.
#pragma once

#include <string>

namespace hx::cinetra {

// Address of the last search request that succeeded; every page request sends it as referer.
extern std::u16string LastSearchURL;

// The start of every site address, up to the domain suffix (a setting).
std::u16string SiteAddressPrefix();

// The body of a GET request for address as text; a failed request raises its failure.
std::u16string DownloadText(const std::u16string& address);

// Searches for query (already encoded) on the site with the domain suffix, lets the user choose
// and describes the chosen title.
void SearchTitle(const std::u16string& query, const std::u16string& domain);

// Reads the title at address (ending with "/") and its credits and plot pages, fills the item
// and hands over the poster.
void ParseTitlePage(const std::u16string& address);

}  // namespace hx::cinetra
