#include <gtest/gtest.h>

#include <random>

#include "plugins/moviqa/xml/XMLReferences.h"
#include "xml_test_util.h"

namespace hx {
namespace {

using xmltest::U;

std::string Show(const std::u16string& s) { return ToUtf8(s); }

// The numeric passes as first written: search from the start, replace every occurrence of the
// form found, search again; quadratic, kept here as the yardstick for ordinary input.
std::size_t FindNoCase(const std::u16string& text, std::u16string_view what, std::size_t from = 0) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (std::size_t p = from; p + what.size() <= text.size(); ++p) {
        std::size_t i = 0;
        while (i < what.size() && lower(text[p + i]) == lower(what[i])) ++i;
        if (i == what.size()) return p;
    }
    return std::u16string::npos;
}

void ReplaceAllNoCase(std::u16string& text, const std::u16string& from, const std::u16string& to) {
    for (std::size_t p = FindNoCase(text, from); p != std::u16string::npos; p = FindNoCase(text, from, p + to.size()))
        text.replace(p, from.size(), to);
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
        ReplaceAllNoCase(text, text.substr(p, end - p), std::u16string(1, char16_t(code)));
    }
}

std::u16string SlowUnescape(std::u16string text) {
    for (auto [from, to] : {std::pair<std::u16string, std::u16string>{u"&amp;br;", u"\r\n"}, {u"&br;", u"\r\n"},
                            {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&quot;", u"\""}, {u"&amp;", u"&"}, {u"&nbsp;", u" "}}) {
        for (std::size_t p = text.find(from); p != std::u16string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
    }
    return SlowNumeric(SlowNumeric(text, u"&#x", true), u"&#", false);
}

std::u16string SlowNamed(std::u16string text) {
    for (const auto& row : EntityNames) {
        char16_t c = row.Code;
        if (c >= 192 && c <= 222 && c != 215) c += 32;
        ReplaceAllNoCase(text, U(row.Name), std::u16string(1, c));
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
        {u"&AUML;&auml;", u"ää"},  {u"&ndash;", u"-;"},   {u"&NBSP;", u" "},
        {u"&Eacute;&eacute;", u"éé"}, {u"&ndashx;", u"-x;"}, {u"&frac14;&times;&quot;", u"¼×\""},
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
                                     u"&Eacute;", u"&NBSP;", u"&ndash", u"&sup2;", u"&", u"&br;", u"&frac12"};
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
