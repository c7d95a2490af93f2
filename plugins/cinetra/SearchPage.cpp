#include "plugins/cinetra/SearchPage.h"

#include <set>

#include "plugins/cinetra/Regex.h"
#include "toolkit/SearchInfo.h"

namespace hx::cinetra {
namespace {

// The prefix goes into the patterns as it is: its dots match any character.
std::u16string ResultsMarker(std::u16string_view prefix) {
    return u"\"og:url\" content=\"" + std::u16string(prefix) + u"\\w+/find\"";
}

std::u16string DirectTitleAddress(std::u16string_view prefix) {
    return u"\"og:url\" content=\"(" + std::u16string(prefix) + u"\\w+/title/tt\\d+/)\"";
}

constexpr std::u16string_view kDirectTitleName = u"<meta name=\"title\" content=\"(.*?)\"";

constexpr std::u16string_view kTitleLink =
    u"href=\"/title/tt(\\d{7})/\"[^>]*>(.*?)</a>\\s*(\\((\\d{4})(/.+?|)\\)|)[^<]*(<small>(.*?)</small>|)";

// A title can be linked several times; a picture link gives no entry and only the first text link
// of a title gives one.
std::vector<TSearchEntry> ReadTitleLinks(TRegex& re, std::u16string_view prefix, std::u16string_view domain) {
    std::vector<TSearchEntry> entries;
    std::set<std::u16string> seen;
    re.SetPattern(kTitleLink);
    re.ForEachMatch([&] {
        if (re.GroupCount() <= 4) return;
        const std::u16string text = re.Group(2);
        if (text.find(u"<img") != std::u16string::npos) return;
        const std::u16string number = re.Group(1);
        if (!seen.insert(number).second) return;
        entries.push_back({DecodeHTMLEntities(text) + u" " + re.Group(4),
                           std::u16string(prefix) + std::u16string(domain) + u"/title/tt" + number + u"/"});
    });
    return entries;
}

// A page that names no title address is not a title page: it gives no entry, so the user hears
// that nothing was found instead of choosing an entry that leads nowhere.
std::vector<TSearchEntry> ReadDirectTitle(TRegex& re, std::u16string_view prefix) {
    re.SetPattern(DirectTitleAddress(prefix));
    const std::u16string key = re.FirstValue();
    if (key.empty()) return {};
    re.SetPattern(kDirectTitleName);
    return {{DecodeHTMLEntities(re.FirstValue()), key}};
}

}  // namespace

std::vector<TSearchEntry> ReadSearchPage(std::u16string_view page, std::u16string_view prefix,
                                         std::u16string_view domain) {
    TRegex re;
    re.SetSubject(page);
    re.SetPattern(ResultsMarker(prefix));
    if (re.Match()) return ReadTitleLinks(re, prefix, domain);
    return ReadDirectTitle(re, prefix);
}

}  // namespace hx::cinetra
