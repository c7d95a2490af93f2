// The reference functions on any UTF-16 text: no failure; decoding over the text itself gives
// what decoding into a new string gives; and escaping then unescaping gives back a text that
// holds no "&" and begins and ends with a character above a blank.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/moviqa/xml/XMLReferences.h"

using namespace hx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    std::u16string inPlace = text;
    UnescapeXMLTextInPlace(inPlace);
    if (inPlace != UnescapeXMLText(text)) std::abort();
    inPlace = text;
    DecodeNamedEntitiesInPlace(inPlace);
    if (inPlace != DecodeNamedEntities(text)) std::abort();
    const std::u16string escaped = EscapeXMLText(text);
    const bool plain = !text.empty() && text.front() > 32 && text.back() > 32 &&
                       text.find(u'&') == std::u16string::npos && text.find(u'\0') == std::u16string::npos;
    if (plain && UnescapeXMLText(escaped) != text) std::abort();
    return 0;
}
