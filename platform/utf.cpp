/*
 * Converts between UTF-16 and UTF-8 by hand. One decoder, DecodeUtf8, serves both FromUtf8 and
 * IsValidUtf8, and AppendUtf8 writes each code point that ToUtf8 assembles from single units or
 * surrogate pairs.
 */
#include "platform/text.h"

namespace hx {

namespace {

// Picks the shortest form by range; for U+00E4 the two-byte branch writes 0xC0|3 = 0xC3, then
// 0x80|0x24 = 0xA4.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one sequence at bytes[i]; returns the code point or -1 when malformed, and the length
// consumed (at least 1) in len.
long DecodeUtf8(std::string_view bytes, std::size_t i, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    len = 1;
    if (b0 < 0x80) return b0;
    int need;
    char32_t cp;
    char32_t min;
    // The lead byte's high bits give the count of continuation bytes; a stray continuation byte,
    // or a lead of 0xF8 or above, is malformed at once.
    if ((b0 & 0xE0) == 0xC0) { need = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { need = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { need = 3; cp = b0 & 0x07; min = 0x10000; }
    else return -1;
    // On a missing or wrong continuation byte, len keeps the count of bytes consumed so far, so
    // the next decode starts at the offending byte.
    for (int k = 1; k <= need; ++k) {
        if (i + k >= bytes.size()) return -1;
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
        len = k + 1;
    }
    // Leads 0xF5 to 0xF7 pass the mask but give values above 0x10FFFF, so they fail here.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        len = 1;  // an overlong form or a surrogate: each byte is replaced on its own
        return -1;
    }
    return static_cast<long>(cp);
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one combines: 0xD83D, 0xDE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600, and the low unit is skipped.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string FromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t len;
        long cp = DecodeUtf8(bytes, i, len);
        i += len;
        if (cp < 0) cp = 0xFFFD;
        // Code points above the basic plane split back into a pair, the reverse of the combining
        // in ToUtf8.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t len;
        if (DecodeUtf8(bytes, i, len) < 0) return false;
        i += len;
    }
    return true;
}

std::u16string Ascii(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace hx
