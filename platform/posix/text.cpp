// Code pages and casing for the native build: the ANSI code page is 1252 and the OEM code page
// 437, converted as Windows converts them (generated tables); classification and casing follow
// glibc's Unicode tables, which agree with Windows on letters and digits of every script.
#include "platform/text.h"

#include <locale.h>
#include <wctype.h>

#include "platform/exceptions.h"
#include "platform/posix/code_page_tables.h"

namespace hx {

namespace {

constexpr char kDefaultChar = '?';

char AnsiByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int b = 0x80; b < 0xA0; ++b)
        if (kAnsiCodePage[b] == c) return static_cast<char>(b);
    return kDefaultChar;
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// A UTF-8 locale object of our own, so the process-wide locale stays untouched.
locale_t UnicodeLocale() {
    static const locale_t loc = [] {
        const locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) throw EAssertionFailed(u"UnicodeLocale: the C.UTF-8 locale is missing");
        return l;
    }();
    return loc;
}

template <typename Map>
std::u16string MapUnits(std::u16string_view text, Map map) {
    std::u16string out(text);
    const locale_t loc = UnicodeLocale();
    for (char16_t& c : out) {
        if (IsSurrogate(c)) continue;
        const wint_t m = map(static_cast<wint_t>(c), loc);
        if (m <= 0xFFFF) c = static_cast<char16_t>(m);  // a unit is never widened to two
    }
    return out;
}

}  // namespace

std::string ToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out += AnsiByte(c);  // each unit of a surrogate pair gives one default character
    return out;
}

std::u16string FromAnsi(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes) out += kAnsiCodePage[static_cast<unsigned char>(b)];
    return out;
}

std::u16string FromOem(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes) out += kOemCodePage[static_cast<unsigned char>(b)];
    return out;
}

bool IsCharAlphaNumeric(char16_t c) {
    if (IsSurrogate(c)) return false;
    // Windows counts the Latin-1 superscript digits as digits; glibc does not.
    if (c == 0x00B2 || c == 0x00B3 || c == 0x00B9) return true;
    return iswalnum_l(static_cast<wint_t>(c), UnicodeLocale()) != 0;
}

std::u16string LowerCase(std::u16string_view text) {
    return MapUnits(text, [](wint_t c, locale_t loc) { return towlower_l(c, loc); });
}

std::u16string UpperCase(std::u16string_view text) {
    return MapUnits(text, [](wint_t c, locale_t loc) { return towupper_l(c, loc); });
}

}  // namespace hx
