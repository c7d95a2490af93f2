// UTF-16 text and its conversions. Inside the deliverables text is std::u16string; bytes come
// from or go to UTF-8, the system ANSI code page or the OEM code page, converted as Windows does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// windows.h's macro of the same name would turn ours into another function.
#ifdef IsCharAlphaNumeric
#undef IsCharAlphaNumeric
#endif

namespace hx {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; each malformed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view bytes);
// True when bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
// ASCII literal to UTF-16 (for fixed texts in code).
std::u16string Ascii(std::string_view ascii);

// The system ANSI code page (GetACP): characters it lacks become its default character.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view bytes);
// The OEM code page (GetOEMCP), as OemToCharBuffW converts.
std::u16string FromOem(std::string_view bytes);

// Letter-or-digit test of one UTF-16 unit, as IsCharAlphaNumericW.
bool IsCharAlphaNumeric(char16_t c);
// Locale-aware casing of each unit, keeping the length (CharLowerBuffW / CharUpperBuffW).
std::u16string LowerCase(std::u16string_view text);
std::u16string UpperCase(std::u16string_view text);

// ASCII classes: only A-Z, a-z and 0-9 count, whatever the locale.
template <typename C>
constexpr bool IsAsciiLetter(C c) { return (c >= C('a') && c <= C('z')) || (c >= C('A') && c <= C('Z')); }
template <typename C>
constexpr bool IsAsciiDigit(C c) { return c >= C('0') && c <= C('9'); }
template <typename C>
constexpr bool IsAsciiAlnum(C c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

// ASCII-only casing and comparison: only A-Z and a-z change, whatever the locale. Protocol
// names, tags, entity names, extensions and device names are matched this way. For char and
// char16_t text alike.
template <typename C>
constexpr C AsciiLower(C c) { return c >= C('A') && c <= C('Z') ? C(c + 32) : c; }
template <typename C>
constexpr C AsciiUpper(C c) { return c >= C('a') && c <= C('z') ? C(c - 32) : c; }

template <typename C>
std::basic_string<C> AsciiLowerCase(std::basic_string_view<C> text) {
    std::basic_string<C> out(text);
    for (C& c : out) c = AsciiLower(c);
    return out;
}
template <typename C>
std::basic_string<C> AsciiUpperCase(std::basic_string_view<C> text) {
    std::basic_string<C> out(text);
    for (C& c : out) c = AsciiUpper(c);
    return out;
}
inline std::u16string AsciiLowerCase(std::u16string_view text) { return AsciiLowerCase<char16_t>(text); }
inline std::u16string AsciiUpperCase(std::u16string_view text) { return AsciiUpperCase<char16_t>(text); }
inline std::string AsciiLowerCase(std::string_view text) { return AsciiLowerCase<char>(text); }
inline std::string AsciiUpperCase(std::string_view text) { return AsciiUpperCase<char>(text); }

template <typename C>
constexpr bool SameIgnoringAsciiCase(std::basic_string_view<C> a, std::basic_string_view<C> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}
constexpr bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return SameIgnoringAsciiCase<char16_t>(a, b);
}
constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return SameIgnoringAsciiCase<char>(a, b);
}

constexpr bool StartsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && SameIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}
constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace hx
