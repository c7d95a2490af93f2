// Reading the site's answer to a search: a results page with title links, or a title page that the
// site sent directly because the query named one title.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hx::cinetra {

struct TSearchEntry {
    std::u16string Caption;
    std::u16string Key;  // the title page's address
};

// The entries for the chooser, in page order; empty when the page shows no usable title.
// prefix is SiteAddressPrefix, domain the domain suffix of the search.
std::vector<TSearchEntry> ReadSearchPage(std::u16string_view page, std::u16string_view prefix,
                                         std::u16string_view domain);

}  // namespace hx::cinetra
