// Code pages and casing for the native build: the ANSI code page is 1252 and the OEM code page
// 437, converted as Windows converts them; classification and casing follow glibc's Unicode
// tables, which agree with Windows on letters and digits of every script.
#include "platform/text.h"

#include <locale.h>
#include <wctype.h>

#include "platform/exceptions.h"

namespace hx {

namespace {

// 0x80-0x9F of code page 1252; the five bytes it leaves undefined map to the C1 controls of the
// same value, as in Windows. 0xA0-0xFF equal their code.
constexpr char16_t kAnsi80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 437 as OemToCharBuffW gives it: the controls 0x01-0x1F and 0x7F become their glyphs.
constexpr char16_t kOemControls[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kOemDelete = 0x2302;
constexpr char16_t kOem80[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char kDefaultChar = '?';

char16_t AnsiChar(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kAnsi80[b - 0x80] : b; }

char AnsiByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kAnsi80[i] == c) return static_cast<char>(0x80 + i);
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
    for (char b : bytes) out += AnsiChar(static_cast<unsigned char>(b));
    return out;
}

std::u16string FromOem(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += b < 0x20 ? kOemControls[b] : b == 0x7F ? kOemDelete : b < 0x80 ? char16_t(b) : kOem80[b - 0x80];
    }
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
