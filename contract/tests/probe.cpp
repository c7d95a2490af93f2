// A descriptor plug-in built only for tests. Its "site" answers a search with lines
// "key|caption" and a title page with lines "title: ...", "description: ...", "picture: ...", so
// the tests see the contract, the handler frame and the shared look-up functions at work without
// any real page reading.
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/http.h"
#include "platform/settings.h"
#include "contract/PluginModule.h"
#include "toolkit/SearchInfo.h"

namespace hx {

// Kind is pkDescriptor and HasIcon is true, and the caption is the text the contract test expects
// registration to pass.
const TPluginIdentity PluginIdentity{
    u"Probe plugin", pkDescriptor, u"A descriptor plug-in for the tests.", u"Hoardex extensions",
    u"1.0.0.0",      u"2026-12-14", true,                                  u"Probe search"};

PText PluginWebSite() {
    // Read from the settings once on first call; the static string keeps the returned pointer
    // valid after the function returns.
    static const std::u16string site = Setting("PROBE", "WEBSITE", u"http://probe.invalid/");
    return site.c_str();
}

namespace {

std::u16string SitePrefix() { return Setting("PROBE", "SITEADDRESSPREFIX", u"http://probe.invalid/"); }

std::u16string Fetch(const std::u16string& url) {
    THttpRequest request;
    request.URL = url;
    request.UserAgent = UserAgent;
    return HttpGetText(request);
}

// Splits at '\n' and drops empty lines, including the one after a final newline: "a\n\nb\n" gives
// {"a", "b"}; a '\r' stays on its line.
std::vector<std::u16string> Lines(const std::u16string& text) {
    std::vector<std::u16string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::u16string Field(const std::vector<std::u16string>& lines, const std::u16string& name) {
    for (const auto& line : lines)
        if (line.rfind(name + u": ", 0) == 0) return line.substr(name.size() + 2);
    return {};
}

}  // namespace

void RunSearch(const std::u16string& query) {
    const std::u16string prefix = SitePrefix();
    const std::u16string answer = Fetch(prefix + u"search?q=" + query);
    ClearSearchResults();
    for (const auto& line : Lines(answer)) {
        const std::size_t bar = line.find(u'|');
        // For "key|caption" the part after the first bar goes in first and the part before it
        // second; lines without a bar are skipped.
        if (bar != std::u16string::npos) AddSearchResult(line.substr(bar + 1), line.substr(0, bar));
    }
    if (SearchResultCount() == 0) {
        MessageBox(u"Nothing found.", u"Probe search", mbOK | mbIconInformation);
        return;
    }
    const std::optional<std::u16string> key = ChooseSearchResultKey();
    // Without a chosen key the search ends here and the item is left untouched.
    if (!key) return;
    const std::u16string url = prefix + *key;
    const auto page = Lines(Fetch(url));
    ClearSearchResults();

    const std::u16string title = Field(page, u"title");
    // All four fields and Changed are set before SetDescription, so Hoardex sees the finished item
    // in that call.
    CurrentItem->Name = KeepItemText(title);
    CurrentItem->Description = KeepItemText(Field(page, u"description"));
    CurrentItem->Keywords = KeepItemText(MakeKeywords(title));
    CurrentItem->SourceURL = KeepItemText(url);
    CurrentItem->Changed = 1;
    SetDescription(HostHandle, CurrentItem);

    const std::u16string picture = Field(page, u"picture");
    // A picture line is optional; its value is taken relative to the site prefix, like the title
    // page key.
    if (!picture.empty()) HandOverPicture(prefix + picture);
}

}  // namespace hx
