/*
 * Turns an item's name into a search title and the confirmed title into a query. CleanTitle keeps
 * the letters and digits before the first "(", and SearchQuery percent-encodes the result and
 * writes each encoded blank as "+".
 */
#include "toolkit/CleanTitle.h"

#include "platform/text.h"
#include "toolkit/VellPack.h"

namespace hx {

std::u16string CleanTitle(std::u16string_view name) {
    std::u16string rest(name);
    const std::u16string title = Trim(FetchPart(rest, u"(", false));
    std::u16string out;
    out.reserve(title.size());
    for (char16_t c : title) {
        // For example, "a: b  c (1)" is cut to "a: b  c"; the colon becomes one blank and the
        // following blanks are dropped, giving "a b c".
        if (IsCharAlphaNumeric(c)) out += c;
        else if (!out.empty() && out.back() != u' ') out += u' ';
    }
    return Trim(out);
}

std::u16string SearchQuery(std::u16string_view title) {
    const std::u16string encoded = URLEncode(title, false);
    std::u16string query;
    query.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size();) {
        if (encoded.compare(i, 3, u"%20") == 0) {
            query += u'+';
            i += 3;
        } else {
            query += encoded[i++];
        }
    }
    return query;
}

}  // namespace hx
