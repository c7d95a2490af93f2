// Every reader of the site's pages over one fuzzed page: the search answer, the main page, the
// credits and plot pages and the description built from them. The seeds are the fixture site's
// pages, which name the site by the placeholder used here as the address prefix.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "plugins/cinetra/SearchPage.h"
#include "plugins/cinetra/TitlePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string page = hx::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    hx::cinetra::ReadSearchPage(page, u"{{SITE}}", u"com");
    const hx::cinetra::TTitlePage title = hx::cinetra::ReadTitlePage(hx::cinetra::RemoveLineBreaks(page));
    const hx::cinetra::TCredits credits = hx::cinetra::ReadCreditsPage(page);
    hx::cinetra::BuildFields(title, credits, hx::cinetra::ReadPlotPage(page));
    return 0;
}
