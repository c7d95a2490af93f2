#include <gtest/gtest.h>

#include "plugins/moviqa/xml/CodePages.h"
#include "plugins/moviqa/xml/VellXML.h"
#include "xml_test_util.h"

namespace hx {
namespace {

using xmltest::U;

struct DecodeCase {
    std::uint8_t code;
    std::string bytes;
    std::u16string text;
};

TEST(CodePages, DecodeByTableAndUtf8) {
    const DecodeCase cases[] = {
        {1, "\xB1\xE6", u"ąć"},                         // ISO 8859-2
        {50, "\xC3\xA9", u"é"},                          // UTF-8
        {51, "\xC3\xA9", u"é"},                          // the 16-bit names read UTF-8 too
        {50, "\xE9x", u"\uFFFDx"},                       // malformed sequence
        {19, "\x81", std::u16string(1, u'\0')},          // undefined in Windows-1252
        {0, "\x85", u"\u0085"},                          // ISO pages keep the C1 controls
        {48, "\xDB\xBD", u"\u00A4\u2126"},               // the older Mac Roman positions
        {200, "\xE9", u"é"},                             // no such table: byte for character
        {1, "", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeCodePage(c.code, c.bytes), c.text) << int(c.code) << " " << c.bytes;
}

TEST(CodePages, EncodeByTableAndUtf8) {
    struct Case {
        std::uint8_t code;
        std::u16string text;
        std::string bytes;
    } const cases[] = {
        {1, u"ąć", "\xB1\xE6"},
        {0, u"ą", " "},                                   // ISO 8859-1 has no ą
        {0, std::u16string(1, u'\0'), std::string(1, '\0')},
        {50, u"\U0001F600", "\xF0\x9F\x98\x80"},
        {50, std::u16string(1, char16_t(0xD800)) + u"a", "\xEF\xBF\xBD" "a"},  // lone surrogate
        {1, std::u16string(1, char16_t(0xDC00)), " "},
        {200, u"éą", "\xE9 "},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeCodePage(c.code, c.text), c.bytes) << int(c.code);
    EXPECT_EQ(EncodeUTF8(u"é"), "\xC3\xA9");
}

// Encoding a decoded byte gives the first byte that holds the same character, in every table.
TEST(CodePages, EveryTableRoundTrips) {
    for (int code = 0; code < CodePageTableCount; ++code) {
        for (int b = 1; b < 256; ++b) {
            const char16_t c = StoredCodePageTables[code][b];
            if (c == 0) continue;
            int first = 1;
            while (StoredCodePageTables[code][first] != c) ++first;
            const std::string bytes = EncodeCodePage(static_cast<std::uint8_t>(code), std::u16string(1, c));
            ASSERT_EQ(bytes, std::string(1, static_cast<char>(first))) << "code " << code << " byte " << b;
        }
    }
}

TEST(CodePages, EncodeTypeSelectsCode) {
    struct Case {
        std::u16string name;
        std::uint8_t code;
    } const cases[] = {
        {u"iso8859-1", 0}, {u"ISO-8859-1", 1}, {u"windows-1251", 18}, {u"WINDOWS-1258", 25},
        {u"utf-8", 50},    {u"UTF-16LE", 51},  {u"KOI8-R", 1},
    };
    for (const auto& c : cases) {
        TVellXML doc;  // starts at ISO8859-2, code 1
        doc.SetEncodeType(c.name);
        EXPECT_EQ(doc.EncodeCode(), c.code) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(doc.EncodeType(), c.name);
    }
    for (const auto& row : EncodingNames) {
        TVellXML doc;
        doc.SetEncodeType(U(row.Name));
        EXPECT_EQ(doc.EncodeCode(), row.Code) << row.Name;
    }
}

}  // namespace
}  // namespace hx
