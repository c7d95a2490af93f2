#include "plugins/mediora/Markers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace hx::mediora {
namespace {

std::string U8(std::u16string_view text) { return ToUtf8(text); }

// The text of a UTF-8 encoding as it arrives without a charset: one character per byte.
std::u16string ByteChars(std::string_view utf8) {
    std::u16string text;
    for (char c : utf8) text += static_cast<char16_t>(static_cast<unsigned char>(c));
    return text;
}

TEST(Markers, TextBetweenAndTextAfter) {
    struct Case {
        std::u16string_view text, start, end, between;
    };
    const Case cases[] = {
        {u"a[b]c[d]", u"[", u"]", u"b"},
        {u"a[b]c[d]", u"(", u"]", u""},     // no start marker
        {u"a[bc", u"[", u"]", u""},         // no end marker after it
        {u"a]b[c", u"[", u"]", u""},        // the end marker only before the start marker
        {u"a[b]", u"", u"]", u""},          // empty markers find nothing
        {u"a[b]", u"[", u"", u""},
        {u"<p></p>", u"<p>", u"</p>", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.between) << U8(c.text);

    EXPECT_EQ(TextAfter(u"x</tr>y</tr>z", u"</tr>"), u"y</tr>z");
    EXPECT_EQ(TextAfter(u"xyz", u"</tr>"), u"");
    EXPECT_EQ(TextAfter(u"xyz", u""), u"");
}

TEST(Markers, CutThroughAndCutBefore) {
    struct Case {
        std::u16string_view text, marker, through, before;
    };
    const Case cases[] = {
        {u"x</tr>y", u"</tr>", u"y", u"</tr>y"},
        {u"xyz", u"</tr>", u"", u"xyz"},
        {u"xyz", u"q", u"", u"xyz"},
        {u"abab", u"b", u"ab", u"bab"},
        {u"abc", u"", u"", u"abc"},
    };
    for (const Case& c : cases) {
        std::u16string through(c.text), before(c.text);
        CutThrough(through, c.marker);
        CutBefore(before, c.marker);
        EXPECT_EQ(through, c.through) << U8(c.text) << " / " << U8(c.marker);
        EXPECT_EQ(before, c.before) << U8(c.text) << " / " << U8(c.marker);
    }
}

TEST(Markers, FieldValue) {
    struct Case {
        std::u16string_view text, label, opening, closing, value;
    };
    const Case cases[] = {
        {u"<dt>run time</dt><dd><b>97</b> min.</dd>", u"<dt>run time</dt>", u"<dd>", u"</dd>", u"97 min."},
        {u"<p>Some <i>text</i></p>", u"<p>", u"<p>", u"</p>", u"Some text"},
        // The opening marker is searched from the label on, not before it.
        {u"<dd>early</dd><dt>x</dt><dd>late</dd>", u"<dt>x</dt>", u"<dd>", u"</dd>", u"late"},
        // Without an opening marker the value starts at the label.
        {u"a<b>bold</b>c;", u"<b>", u"", u";", u"boldc"},
        {u"<dd>97</dd>", u"<dt>run time</dt>", u"<dd>", u"</dd>", u""},
        {u"<dt>run time</dt>97</dd>", u"<dt>run time</dt>", u"<dd>", u"</dd>", u""},
        {u"<dt>run time</dt><dd>97", u"<dt>run time</dt>", u"<dd>", u"</dd>", u""},
        // The title cell of a result row: label and opening marker are the same two characters.
        {u"<a href=\"/m/1\">Caf\u00c3\u00a9 <b>Noir</b></a>", u"\">", u"\">", u"</a>", u"Caf\u00e9 Noir"},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldValue(c.text, c.label, c.opening, c.closing), c.value) << U8(c.text);
}

TEST(Markers, CountOccurrences) {
    struct Case {
        std::u16string_view text, marker;
        std::int32_t count;
    };
    const Case cases[] = {
        {u"star fullstar full", u"star full", 2}, {u"star fullstar full", u"star half", 0},
        {u"aaaa", u"aa", 2},                      {u"abc", u"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CountOccurrences(c.text, c.marker), c.count) << U8(c.text);
}

TEST(Markers, RemoveLineBreaks) {
    struct Case {
        std::u16string_view text, result;
    };
    const Case cases[] = {
        {u"  a\tb\r\nc  ", u"abc"},
        {u"a\rb\nc", u"a\rb\nc"},     // lone CR and LF stay
        {u"a\r\t\nb", u"ab"},         // tabs go first, so the pair they split goes too
        {u"a\r\r\n\nb", u"a\r\nb"},   // one pass: the pair left behind stays
        {u"\r\n\t ", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoveLineBreaks(c.text), c.result) << U8(c.text);
}

TEST(Markers, ListItems) {
    struct Case {
        std::u16string_view text, items;
    };
    const Case cases[] = {
        {u"<li>A</li><li> B </li>", u"A, B"},
        {u"<li>A</li><li>B</li><li>C</li>", u"A, B, C"},
        {u"<li>A</li><li></li><li>C</li>", u"A"},                  // an empty item ends the list
        {u"<li>A</li><li><b></b></li><li>C</li>", u"A, , C"},      // empty only without its markup
        {u"<li><a href=\"x\">A\r\n</a>\t</li>", u"A"},
        {u"</li><li>A</li><li>B</li>", u"A, B"},                   // a stray end does not repeat an item
        {u"no list", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(ListItems(c.text, u','), c.items) << U8(c.text);
}

TEST(Markers, TableRowsToText) {
    struct Case {
        std::u16string_view text, rows;
    };
    const Case cases[] = {
        {u"<TR><td>A</td><td>B</td></TR>", u"A||B~~ "},
        {u"<tr><td>A</td><td>B</td><td>C</td></tr><TR ><td>D</td></tr>", u"A||B||C~~ D~~ "},
        // Cells without text still separate; a leading and a trailing separator go, one each.
        {u"<tr><td></td><td>B</td><td></td></tr>", u"B||~~ "},
        {u"<tr><td>A</td></tr><tr></tr><tr><td>C</td></tr>", u"A~~ "},   // a row without text ends the table
        {u"<tr><td> A\r\n</td><td>\tB </td></tr>", u"A||B ~~ "},
        {u"<Tr><td>A</td></Tr>", u""},                                  // other spellings stay unknown
        // A second value ends in a stray "</tr>": the next row still comes once.
        {u"<tr><td>X</td><td>1</td></tr><td>2</td></tr><tr><td>Y</td></tr>", u"X||1~~ Y~~ "},
    };
    for (const Case& c : cases) EXPECT_EQ(TableRowsToText(c.text, u"~~ ", u"||"), c.rows) << U8(c.text);
}

TEST(Markers, RepairUtf8) {
    struct Case {
        std::u16string text, repaired;
    };
    const Case cases[] = {
        {ByteChars("\xc3\xa9"), u"\u00e9"},
        {ByteChars("Fran\xc3\xa7ois Truffaut \xe2\x80\x93 \xe2\x80\x9cJules\xe2\x80\x9d"),
         u"Fran\u00e7ois Truffaut \u2013 \u201cJules\u201d"},  // bytes 0x80-0x9F survive
        {u"\u00e9", u"\u00e9"},                   // a Latin-1 'é' is no UTF-8: the text stays
        {u"Caf\u00e9 \u00c3\u00a9", u"Caf\u00e9 \u00c3\u00a9"},  // one bad byte keeps it all
        {u"\u2013 \u00c3\u00a9", u"\u2013 \u00c3\u00a9"},        // already decoded text stays
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(RepairUtf8(c.text), c.repaired) << U8(c.text);
}

TEST(Markers, PageLines) {
    struct Case {
        std::u16string text, lines;
    };
    const Case cases[] = {
        {u"a\nb\rc\r\nd", u"a\r\nb\r\nc\r\nd\r\n"},
        {u"a\r\n", u"a\r\n"},
        {u"a\n\n", u"a\r\n\r\n"},
        {u"\r", u"\r\n"},
        {u"", u""},
        {std::u16string(u"a\nb\0c\nd", 7), u"a\r\nb\r\n"},   // the first NUL ends the page
    };
    for (const Case& c : cases) EXPECT_EQ(PageLines(c.text), c.lines) << U8(c.text);
}

TEST(Markers, RemovePairsOfBlanks) {
    struct Case {
        std::u16string_view text, result;
    };
    const Case cases[] = {
        {u"Actor  One", u"ActorOne"}, {u"a   b", u"a b"}, {u"a    b", u"ab"},
        {u" a ", u" a "},             {u"   ", u" "},     {u"a\t\tb", u"a\t\tb"},
    };
    for (const Case& c : cases) EXPECT_EQ(RemovePairsOfBlanks(c.text), c.result) << U8(c.text);
}

// Pages far larger than any real one keep the results the small cases show.
TEST(Markers, LargeTablesAndListsKeepEveryRow) {
    std::u16string table, expected, list;
    for (int i = 0; i < 20000; ++i) {
        const std::u16string n = Ascii(std::to_string(i));
        table += u"<TR><td>Actor  " + n + u"</td><td>Role " + n + u"</td></TR>\r\n";
        expected += u"Actor  " + n + u"||Role " + n + u"~~ ";
        list += u"<li>" + n + u"</li>";
    }
    EXPECT_EQ(TableRowsToText(table, u"~~ ", u"||"), expected);
    EXPECT_EQ(CountOccurrences(ListItems(list, u','), u", "), 19999);
    EXPECT_EQ(RemovePairsOfBlanks(std::u16string(100001, u' ')), u" ");
}

}  // namespace
}  // namespace hx::mediora
