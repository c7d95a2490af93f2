// The search title proposed for an item and the query made from the title the user confirms.
#pragma once

#include <string>
#include <string_view>

namespace hx {

// The name before its first "(", with each run of characters other than letters and digits
// turned into one blank and nothing before the first or after the last letter or digit.
std::u16string CleanTitle(std::u16string_view name);

// The confirmed title percent-encoded in the ANSI code page, with each "%20" written as "+".
std::u16string SearchQuery(std::u16string_view title);

}  // namespace hx
