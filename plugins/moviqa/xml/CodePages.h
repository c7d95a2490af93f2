// Conversion between UTF-16 text and 8-bit text by an encoding code: UTF-8 for the Unicode
// encodings, a 256-entry table for each single-byte encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hx {

constexpr int CodePageTableCount = 50;
constexpr std::uint8_t CodeUTF8 = 50;   // '2'
constexpr std::uint8_t CodeUTF16 = 51;  // '3': read and written as UTF-8 too

struct TEncodingName {
    std::uint8_t Code;
    const char* Name;
};
constexpr int EncodingNameCount = 28;
extern const TEncodingName EncodingNames[EncodingNameCount];

// Entry b of table c is the character that byte b stands for in code page c, 0 where undefined.
extern const char16_t StoredCodePageTables[CodePageTableCount][256];

// Bytes to UTF-16. A code that is neither a table nor UTF-8 reads each byte as the character of
// the same number.
std::u16string DecodeCodePage(std::uint8_t code, std::string_view text);
// UTF-16 to bytes; a character that the code page lacks becomes a blank.
std::string EncodeCodePage(std::uint8_t code, std::u16string_view text);
// Standard UTF-8; a lone surrogate becomes U+FFFD.
std::string EncodeUTF8(std::u16string_view text);

// ASCII text from one width to the other, appended without a temporary string.
void AppendAscii(std::u16string& out, std::string_view ascii);
void AppendAscii(std::string& out, std::u16string_view ascii);

// Appending forms of the two conversions, for the writer and the parser.
void AppendDecoded(std::u16string& out, std::uint8_t code, std::string_view text);
void AppendEncoded(std::string& out, std::uint8_t code, std::u16string_view text);

}  // namespace hx
