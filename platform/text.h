// UTF-16 text and its conversions. Inside the deliverables text is std::u16string; bytes come
// from or go to UTF-8, the system ANSI code page or the OEM code page, converted as Windows does.
#pragma once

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

}  // namespace hx
