// DecodeHTMLEntities as first written: each named reference replaced over the whole text in
// turn, then for each numeric reference found first, every occurrence of its text replaced and
// the search started again from the start. Its cost grows with the square of the text; it stays
// as the yardstick that the one-pass decoding must equal, in the tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace hx::literal {

inline std::u16string ReplaceEvery(std::u16string_view text, std::u16string_view from, std::u16string_view to,
                                   bool ignoreCase) {
    const std::u16string haystack = ignoreCase ? LowerCase(text) : std::u16string(text);
    const std::u16string needle = ignoreCase ? LowerCase(from) : std::u16string(from);
    std::u16string out;
    std::size_t start = 0;
    for (std::size_t at; (at = haystack.find(needle, start)) != std::u16string::npos; start = at + needle.size()) {
        out += text.substr(start, at - start);
        out += to;
    }
    out += text.substr(start);
    return out;
}

inline int DigitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (hex && c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

inline std::u16string CharacterOf(std::uint32_t value) {
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return u"\uFFFD";
    if (value <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(value));
    value -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (value >> 10)), static_cast<char16_t>(0xDC00 + (value & 0x3FF))};
}

inline void DecodeNumeric(std::u16string& text, std::u16string_view prefix, bool hex) {
    std::size_t previous = std::u16string::npos;
    for (;;) {
        const std::size_t at = LowerCase(text).find(prefix);
        if (at == std::u16string::npos || at == previous) return;
        previous = at;
        std::size_t end = at + prefix.size();
        std::uint32_t value = 0;
        int digits = 0;
        for (int d; digits < 5 && end < text.size() && (d = DigitValue(text[end], hex)) >= 0; ++end, ++digits)
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        if (digits == 0) continue;
        if (end < text.size()) ++end;
        text = ReplaceEvery(text, std::u16string_view(text).substr(at, end - at), CharacterOf(value), true);
    }
}

inline std::u16string DecodeHTMLEntities(std::u16string_view text) {
    static constexpr std::u16string_view kNamed[][2] = {
        {u"&amp;br;", u"\r\n"}, {u"&br;", u"\r\n"}, {u"&lt;", u"<"},   {u"&gt;", u">"},
        {u"&quot;", u"\""},     {u"&amp;", u"&"},   {u"&nbsp;", u" "},
    };
    std::u16string out(text);
    for (const auto& named : kNamed) out = ReplaceEvery(out, named[0], named[1], false);
    DecodeNumeric(out, u"&#x", true);
    DecodeNumeric(out, u"&#", false);
    return out;
}

}  // namespace hx::literal
