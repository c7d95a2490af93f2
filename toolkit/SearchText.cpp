// The portable look-up functions: keywords, character references and picture file names.
#include "platform/files.h"
#include "platform/text.h"
#include "toolkit/SearchInfo.h"
#include "toolkit/VellPack.h"

namespace hx {

namespace {

// Every occurrence of from, left to right without overlap; the inserted text is not searched.
std::u16string ReplaceEvery(std::u16string_view text, std::u16string_view from, std::u16string_view to,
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

int DigitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (hex && c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A reference's character: a pair above 0xFFFF; U+FFFD for 0 and for a lone surrogate.
std::u16string CharacterOf(std::uint32_t value) {
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return u"\uFFFD";
    if (value <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(value));
    value -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (value >> 10)), static_cast<char16_t>(0xDC00 + (value & 0x3FF))};
}

// Decodes the references that start with prefix, one distinct reference text per pass; stops
// when the first prefix left lies where the previous pass found one.
void DecodeNumeric(std::u16string& text, std::u16string_view prefix, bool hex) {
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
        if (end < text.size()) ++end;  // the character after the digits goes with the reference
        text = ReplaceEvery(text, std::u16string_view(text).substr(at, end - at), CharacterOf(value), true);
    }
}

}  // namespace

std::u16string MakeKeywords(std::u16string_view title) {
    const std::u16string text = AsciiLowerCase(Trim(title));
    std::u16string keywords;
    std::u16string word;
    const auto endWord = [&] {
        if (word.size() >= 3) {
            if (!keywords.empty()) keywords += u", ";
            keywords += word;
        }
        word.clear();
    };
    for (char16_t c : text) {
        if (IsCharAlphaNumeric(c)) word += c;
        else endWord();
    }
    endWord();
    return keywords;
}

std::u16string DecodeHTMLEntities(std::u16string_view text) {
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

bool IsSafeFileName(std::u16string_view name) {
    if (name.find_first_not_of(u'.') == std::u16string_view::npos) return false;  // empty, "." or ".."
    for (char16_t c : name)
        if (c < 32 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) return false;
    return !IsDeviceName(name);
}

std::u16string PictureFileName(std::u16string_view pictureURL) {
    std::u16string rest = ExtractURLFileName(pictureURL);
    const std::u16string name = FetchPart(rest, u"?", false);
    if (IsSafeFileName(name)) return name;
    std::u16string safe = u"picture";
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot + 1 < name.size() && name.size() - dot <= 9) {
        const std::u16string_view ext = std::u16string_view(name).substr(dot + 1);
        bool plain = true;
        for (char16_t c : ext) plain = plain && c < 128 && IsCharAlphaNumeric(c);
        if (plain) (safe += u'.') += ext;
    }
    return safe;
}

}  // namespace hx
