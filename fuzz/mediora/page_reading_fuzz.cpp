// Arbitrary bytes as each of the media-guide site's pages: the search page's match count, the
// result list, a film page with its description, the cast-and-crew page's cast and crew, and the
// review page. The bytes arrive one character per byte (no charset) and, a second time, decoded as
// UTF-8, so the repair meets both its inputs. The seeds are the fixture site's pages.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "plugins/mediora/GuidePages.h"
#include "plugins/mediora/Markers.h"

using namespace hx::mediora;

namespace {

void ReadAsEveryPage(const std::u16string& body) {
    const std::u16string lines = PageLines(body);
    ReadMatchCount(lines);
    ReadResultRows(body);
    const TFilmPage film = ReadFilmPage(lines);
    HasPicture(film.Cover);
    const std::u16string cast = ReadCast(lines);
    const std::u16string crew = ReadCrew(lines);
    BuildDescription(film, cast, ReadReviewPage(lines), crew);
    // The marker functions with markers of the page's own text.
    const std::u16string_view marker = std::u16string_view(body).substr(0, 3);
    std::u16string text = body;
    CutBefore(text, marker);
    CutThrough(text, marker);
    FieldValue(body, marker, marker, marker);
    TableRowsToText(body, marker, marker);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string byteChars;
    for (unsigned char c : bytes) byteChars += static_cast<char16_t>(c);
    ReadAsEveryPage(byteChars);
    ReadAsEveryPage(hx::FromUtf8(bytes));
    return 0;
}
