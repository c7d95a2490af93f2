// Page text through the toolkit's text functions: nothing may grow where the rules only remove
// or shorten, and a proposed search title is already clean.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/text.h"
#include "toolkit/CleanTitle.h"
#include "toolkit/SearchInfo.h"
#include "toolkit/VellPack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = hx::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    // Every reference is at least as long as what replaces it.
    if (hx::DecodeHTMLEntities(text).size() > text.size()) std::abort();
    if (hx::StripHTMLTags(text).size() > text.size()) std::abort();
    const std::u16string title = hx::CleanTitle(text);
    if (hx::CleanTitle(title) != title || title.find(u"  ") != std::u16string::npos) std::abort();
    if (!title.empty() && (title.front() == u' ' || title.back() == u' ')) std::abort();
    hx::MakeKeywords(text);
    hx::SearchQuery(title);
    return 0;
}
