/*
 * Converts between UTF-16 and 8-bit text selected by an encoding code. Codes below
 * CodePageTableCount index a stored 256-entry table, the two Unicode codes go through UTF-8, and
 * any other code maps byte and character numbers one to one. Decoding reads a table directly,
 * while encoding uses a reverse table per code page that is built once on first use. The Append
 * forms write onto the end of the caller's string, and the Decode and Encode forms wrap them.
 */
#include "plugins/moviqa/xml/CodePages.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace hx {

// Several names may share one code; the three UTF-16 names all select code 51.
const TEncodingName EncodingNames[EncodingNameCount] = {
    {0, "ISO8859-1"},     {1, "ISO8859-2"},     {2, "ISO8859-3"},     {3, "ISO8859-4"},
    {4, "ISO8859-5"},     {5, "ISO8859-6"},     {6, "ISO8859-7"},     {7, "ISO8859-8"},
    {8, "ISO8859-9"},     {9, "ISO8859-10"},    {10, "ISO8859-11"},   {11, "ISO8859-13"},
    {12, "ISO8859-14"},   {13, "ISO8859-15"},   {14, "ISO8859-16"},   {17, "windows-1250"},
    {18, "windows-1251"}, {19, "windows-1252"}, {20, "windows-1253"}, {21, "windows-1254"},
    {22, "windows-1255"}, {23, "windows-1256"}, {24, "windows-1257"}, {25, "windows-1258"},
    {50, "UTF-8"},        {51, "UTF-16"},       {51, "UTF-16BE"},     {51, "UTF-16LE"},
};

namespace {

bool IsTable(std::uint8_t code) { return code < CodePageTableCount; }
bool IsUTF8(std::uint8_t code) { return code == CodeUTF8 || code == CodeUTF16; }

// The encoder's view of one table: the lowest byte that holds each character.
class TReverseTable {
public:
    // Walks bytes from 255 down, so where several bytes hold one character the lowest byte is
    // written last and wins. For example, if bytes 0x41 and 0xC1 both held U+0041, Encode would
    // give 0x41.
    explicit TReverseTable(const char16_t (&table)[256]) {
        low_.fill(-1);
        for (int b = 255; b >= 0; --b) {
            const char16_t c = table[b];
            if (c < 256) {
                low_[c] = static_cast<std::int16_t>(b);
            } else {
                auto it = std::lower_bound(high_.begin(), high_.end(), c,
                                           [](const auto& e, char16_t v) { return e.first < v; });
                if (it != high_.end() && it->first == c) it->second = static_cast<std::uint8_t>(b);
                else high_.insert(it, {c, static_cast<std::uint8_t>(b)});
            }
        }
    }
    char Encode(char16_t c) const {
        if (c < 256) return low_[c] < 0 ? ' ' : static_cast<char>(low_[c]);
        auto it = std::lower_bound(high_.begin(), high_.end(), c,
                                   [](const auto& e, char16_t v) { return e.first < v; });
        return it != high_.end() && it->first == c ? static_cast<char>(it->second) : ' ';
    }

private:
    // One slot per character below 256. The type is int16 so that -1 can mark a character that no
    // byte holds.
    std::array<std::int16_t, 256> low_;
    // Characters from 256 up, kept sorted by character so that Encode can binary-search them.
    std::vector<std::pair<char16_t, std::uint8_t>> high_;
};

const std::vector<TReverseTable>& ReverseTables() {
    // Built on the first call with one entry per stored table, in the same order, so the index
    // equals the code.
    static const std::vector<TReverseTable> tables = [] {
        std::vector<TReverseTable> t;
        t.reserve(CodePageTableCount);
        for (const auto& table : StoredCodePageTables) t.emplace_back(table);
        return t;
    }();
    return tables;
}

}  // namespace

void AppendAscii(std::u16string& out, std::string_view ascii) {
    const std::size_t start = out.size();
    out.resize(start + ascii.size());
    std::copy(ascii.begin(), ascii.end(), out.begin() + start);
}

void AppendAscii(std::string& out, std::u16string_view ascii) {
    const std::size_t start = out.size();
    out.resize(start + ascii.size());
    std::copy(ascii.begin(), ascii.end(), out.begin() + start);
}

void AppendDecoded(std::u16string& out, std::uint8_t code, std::string_view text) {
    const std::size_t start = out.size();
    if (IsUTF8(code)) {
        // No byte becomes more than one unit. ASCII bytes end every UTF-8 sequence, so the runs
        // of other bytes decode on their own, each into a short string that needs no memory of
        // its own.
        out.resize(start + text.size());
        // The string is first grown by one unit per byte and shrunk to the written length at the
        // end. For example, the two bytes C3 A9 form one run that decodes to one unit, leaving one
        // spare slot to drop.
        char16_t* p = out.data() + start;
        for (std::size_t i = 0; i < text.size();) {
            if (static_cast<unsigned char>(text[i]) < 0x80) {
                *p++ = static_cast<unsigned char>(text[i++]);
                continue;
            }
            std::size_t end = i + 1;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
            const std::u16string run = FromUtf8(text.substr(i, end - i));
            p = std::copy(run.begin(), run.end(), p);
            i = end;
        }
        out.resize(static_cast<std::size_t>(p - out.data()));
        return;
    }
    out.resize(start + text.size());
    char16_t* p = out.data() + start;
    if (IsTable(code)) {
        const char16_t* table = StoredCodePageTables[code];
        // A byte the table leaves undefined comes out as U+0000, its entry there.
        for (unsigned char b : text) *p++ = table[b];
    } else {
        for (unsigned char b : text) *p++ = b;
    }
}

void AppendEncoded(std::string& out, std::uint8_t code, std::u16string_view text) {
    if (IsUTF8(code)) {
        // Only the leading ASCII run is copied directly. Everything from the first other unit goes
        // to ToUtf8 in one call, so surrogate pairs stay together.
        std::size_t i = 0;
        while (i < text.size() && text[i] < 0x80) ++i;
        AppendAscii(out, text.substr(0, i));
        if (i < text.size()) out += ToUtf8(text.substr(i));
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    if (IsTable(code)) {
        const TReverseTable& table = ReverseTables()[code];
        // One byte per unit, so the output length equals the unit count.
        for (char16_t c : text) *p++ = table.Encode(c);
    } else {
        // Units up to 255 keep their number; larger ones become a blank.
        for (char16_t c : text) *p++ = c < 256 ? static_cast<char>(c) : ' ';
    }
}

std::u16string DecodeCodePage(std::uint8_t code, std::string_view text) {
    std::u16string out;
    AppendDecoded(out, code, text);
    return out;
}

std::string EncodeCodePage(std::uint8_t code, std::u16string_view text) {
    std::string out;
    AppendEncoded(out, code, text);
    return out;
}

std::string EncodeUTF8(std::u16string_view text) {
    std::string out;
    AppendEncoded(out, CodeUTF8, text);
    return out;
}

}  // namespace hx
