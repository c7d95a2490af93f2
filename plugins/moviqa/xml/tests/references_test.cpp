#include <gtest/gtest.h>

#include <random>

#include "plugins/moviqa/xml/XMLReferences.h"
#include "xml_test_util.h"

namespace hx {
namespace {

using xmltest::U;

std::string Show(const std::u16string& s) { return ToUtf8(s); }

// The passes as first written: search from the start, replace every occurrence of the form
// found, search again; quadratic, kept here as the yardstick.
std::size_t FindNoCase(const std::u16string& text, std::u16string_view what, std::size_t from = 0) {
    for (std::size_t p = from; p + what.size() <= text.size(); ++p) {
        if (SameIgnoringAsciiCase(std::u16string_view(text).substr(p, what.size()), what)) return p;
    }
    return std::u16string::npos;
}

// Every occurrence, left to right; the search goes on after each replacement.
template <class Replacement>
void ReplaceAllNoCase(std::u16string& text, const std::u16string& from, Replacement to) {
    std::u16string out;
    std::size_t done = 0;
    for (std::size_t p = FindNoCase(text, from); p != std::u16string::npos; p = FindNoCase(text, from, done)) {
        out.append(text, done, p - done);
        out += to(std::u16string_view(text).substr(p, from.size()));
        done = p + from.size();
    }
    out.append(text, done);
    text = std::move(out);
}

// The library's character for a code: U+0000 cannot be carried, so it is U+FFFD; codes above
// U+FFFF are surrogate pairs.
std::u16string CharacterOf(std::uint32_t code) {
    if (code == 0) return u"\uFFFD";
    if (code <= 0xFFFF) return std::u16string(1, char16_t(code));
    code -= 0x10000;
    return {char16_t(0xD800 + (code >> 10)), char16_t(0xDC00 + (code & 0x3FF))};
}

std::u16string SlowNumeric(std::u16string text, const std::u16string& opener, bool hex) {
    std::size_t previous = std::u16string::npos;
    for (;;) {
        const std::size_t p = FindNoCase(text, opener);
        if (p == std::u16string::npos || p == previous) return text;
        previous = p;
        std::size_t end = p + opener.size();
        std::uint32_t code = 0;
        auto digit = [&](char16_t c) -> int {
            if (c >= u'0' && c <= u'9') return c - u'0';
            if (hex && c >= u'a' && c <= u'f') return c - u'a' + 10;
            if (hex && c >= u'A' && c <= u'F') return c - u'A' + 10;
            return -1;
        };
        while (end < text.size() && end - p - opener.size() < 5 && digit(text[end]) >= 0)
            code = code * (hex ? 16 : 10) + digit(text[end++]);
        if (end == p + opener.size()) continue;
        if (end < text.size()) ++end;
        ReplaceAllNoCase(text, text.substr(p, end - p), [&](std::u16string_view) { return CharacterOf(code); });
    }
}

std::u16string SlowUnescape(std::u16string text) {
    for (auto [from, to] : {std::pair<std::u16string, std::u16string>{u"&amp;br;", u"\r\n"}, {u"&br;", u"\r\n"},
                            {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&quot;", u"\""}, {u"&apos;", u"'"},
                            {u"&amp;", u"&"}, {u"&nbsp;", u" "}}) {
        for (std::size_t p = text.find(from); p != std::u16string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
    }
    return SlowNumeric(SlowNumeric(text, u"&#x", true), u"&#", false);
}

// Row by row: an occurrence spelled exactly as the row's name gives the row's character, any
// other spelling the lower-case form.
std::u16string SlowNamed(std::u16string text) {
    for (const auto& row : EntityNames) {
        const std::u16string name = U(row.Name);
        char16_t lower = row.Code;
        if (lower >= 192 && lower <= 222 && lower != 215) lower += 32;
        ReplaceAllNoCase(text, name, [&](std::u16string_view found) {
            return std::u16string(1, found == name ? row.Code : lower);
        });
    }
    return text;
}

TEST(References, Unescape) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"&amp;lt;", u"&lt;"},                // one level only
        {u"&amp;#65;", u"A"},                  // numeric pass runs after &amp;
        {u"&#233;", u"é"},
        {u"&#x41;", u"A"},
        {u"&#x41 b", u"Ab"},                   // the character after the digits goes along
        {u"&#;", u"&#;"},
        {u"&#xZZ;", u"&#xZZ;"},
        {u"&#x26;#x41;", u"&#x41;"},           // a new reference at the same place ends the search
        {u"&#xZZ; &#x41;", u"&#xZZ; &#x41;"},  // the first reference without digits ends it
        {u"&#x41;x&#xZZ;&#X41;", u"Ax&#xZZ;A"},
        {u"a&br;b&amp;br;c", u"a\r\nb\r\nc"},
        {u"&lt;&gt;&quot;&nbsp;", u"<>\" "},
        {u"&apos;", u"'"},
        {u"&#0;&#x0;", u"\uFFFD\uFFFD"},
        {u"&#x1F600;", u"\U0001F600"},
        {u"&#1234567;", std::u16string(1, char16_t(12345)) + u"7;"},  // five digits at most
        {u"plain", u"plain"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Show(UnescapeXMLText(in)), Show(out)) << Show(in);
}

TEST(References, DecodeNamed) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"&AUML;&Auml;&auml;&aUML;", u"äÄää"},  // exact spelling keeps the row's case
        {u"&Eacute;&eacute;&EACUTE;", u"Ééé"},
        {u"&ETH;&eth;&Eth;&THORN;&thorn;&Thorn;", u"ÐððÞþþ"},
        {u"&AElig;&aelig;&AELIG;", u"Æææ"},
        {u"&Agrave;&THORN;&TIMES;&Times;", u"ÀÞ××"},       // the upper-case rows' ends; 215 has no lower form
        {u"&ndash;", u"-;"},   {u"&NDASH", u"-"},   {u"&NBSP;&nbsp;", u"  "},
        {u"&ndashx;", u"-x;"}, {u"&frac14;&times;&quot;&QUOT;", u"¼×\"\""},
        {u"&unknown; & &amp;", u"&unknown; & &amp;"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Show(DecodeNamedEntities(in)), Show(out)) << Show(in);
}

TEST(References, Escape) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"  a  ", u"&#32;&#32;a&#32;&#32;"},
        {u"   ", u"&#32;&#32;&#32;"},
        {u"a\r\nb", u"a&br;b"},
        {u"<a&\">", u"&lt;a&amp;&quot;&gt;"},
        {u"\t x\t", u"&#32;x"},
        {std::u16string(u"a\0b", 3), u"a&#xFFFD;b"},  // never a NUL in the output
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Show(EscapeXMLText(in)), Show(out)) << Show(in);
}

// On ordinary input (references that build no new references and are not run into the next
// one) the one-pass forms give what the search-and-replace-everything forms give.
TEST(References, OnePassMatchesSearchAndReplace) {
    const std::u16string pieces[] = {u"&#x4B;", u"&#X6a;", u"&#75;", u"&#233;", u"&#x", u"&#", u"ZZ", u";",
                                     u"a",      u" ",      u"&amp;", u"&lt;",   u"&#x4", u"1", u"&#x41",
                                     u"&Eacute;", u"&NBSP;", u"&ndash", u"&sup2;", u"&", u"&br;", u"&frac12",
                                     u"&eacute;", u"&EACUTE;", u"&ETH;", u"&eth;", u"&apos;", u"&amp;nbsp;",
                                     u"nbsp;", u"&#0;", u"&#x1F600;", u"&#99999;"};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const int n = 1 + random() % 12;
        for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
        bool runInto = false;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            runInto |= std::isxdigit(text[i] & 0x7F) && text[i] < 0x80 && text[i + 1] == u'&';
        if (runInto) continue;
        ASSERT_EQ(Show(UnescapeXMLText(text)), Show(SlowUnescape(text))) << Show(text);
        ASSERT_EQ(Show(DecodeNamedEntities(text)), Show(SlowNamed(text))) << Show(text);
    }
}

TEST(References, EscapeThenUnescapeGivesTextBack) {
    const std::u16string pieces[] = {u"a", u"Z", u" ", u"<", u">", u"\"", u"&", u"\r\n", u"é", u"\U0001F600", u"\t"};
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::u16string text = u"x";
        const int n = random() % 10;
        for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
        text += u"y";
        ASSERT_EQ(Show(UnescapeXMLText(EscapeXMLText(text))), Show(text));
    }
}

}  // namespace
}  // namespace hx
