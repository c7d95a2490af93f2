/*
 * Reads markup by plain string search. NextElement finds one "open ... close" element and where
 * the text after it begins, and TextBetween, ListItems and TableRowsToText build on it. ListItems
 * and TableRowsToText walk the elements once each by restarting from the previous one's end. The
 * other functions cut text at a marker, count markers, tidy blanks, tabs and line breaks,
 * normalize a page's line breaks and re-decode UTF-8 that came one byte per character. No state is
 * kept between calls.
 */
#include "plugins/mediora/Markers.h"

#include "platform/text.h"
#include "toolkit/VellPack.h"

namespace hx::mediora {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// The element "open ... close" that starts at or after from: its inner text and where the text
// after its closing marker begins. Found is false when either marker is missing.
struct TElement {
    bool Found = false;
    std::u16string_view Inner;
    std::size_t Next = npos;
};

TElement NextElement(std::u16string_view text, std::size_t from, std::u16string_view open, std::u16string_view close) {
    // Empty markers would match everywhere, so they count as absent.
    if (open.empty() || close.empty()) return {};
    const std::size_t start = text.find(open, from);
    if (start == npos) return {};
    const std::size_t inner = start + open.size();
    const std::size_t end = text.find(close, inner);
    if (end == npos) return {};
    // Example: "a<li>x</li>b" with "<li>" and "</li>" gives Inner "x" and Next 11, the index of
    // "b".
    return {true, text.substr(inner, end - inner), end + close.size()};
}

// Every "<TR >" and "<TR>" as "<tr>", every "</TR>" as "</tr>", in one pass: no replacement can
// make another of these markers, so one pass gives what three in turn would.
std::u16string LowerRowTags(std::u16string_view text) {
    // Only these exact spellings are lowered; "<Tr>" or "<TR class=...>" stay as they are.
    static constexpr std::u16string_view kTags[][2] = {{u"<TR >", u"<tr>"}, {u"<TR>", u"<tr>"}, {u"</TR>", u"</tr>"}};
    std::u16string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Each '<' is tried against the three tags, and text between matches is copied unchanged.
    for (std::size_t at = text.find(u'<'); at != npos; at = text.find(u'<', at + 1)) {
        for (const auto& tag : kTags) {
            if (text.substr(at).starts_with(tag[0])) {
                (out += text.substr(from, at - from)) += tag[1];
                from = at + tag[0].size();
                break;
            }
        }
    }
    out += text.substr(from);
    return out;
}

}  // namespace

std::u16string_view TextBetween(std::u16string_view text, std::u16string_view startMarker,
                                std::u16string_view endMarker) {
    return NextElement(text, 0, startMarker, endMarker).Inner;
}

std::u16string_view TextAfter(std::u16string_view text, std::u16string_view marker) {
    const std::size_t at = marker.empty() ? npos : text.find(marker);
    return at == npos ? std::u16string_view() : text.substr(at + marker.size());
}

void CutThrough(std::u16string& text, std::u16string_view marker) {
    const std::size_t at = marker.empty() ? npos : text.find(marker);
    // A missing marker empties the text here, while CutBefore below leaves it unchanged.
    if (at == npos) text.clear();
    else text.erase(0, at + marker.size());
}

void CutBefore(std::u16string& text, std::u16string_view marker) {
    const std::size_t at = marker.empty() ? npos : text.find(marker);
    if (at != npos) text.erase(0, at);
}

std::u16string FieldValue(std::u16string_view text, std::u16string_view label, std::u16string_view openingMarker,
                          std::u16string_view closingMarker) {
    std::size_t at = label.empty() ? npos : text.find(label);
    if (at == npos) return {};
    if (!openingMarker.empty()) {
        // The opening marker is searched from the label's start, not its end, so it may be the
        // label itself, as ReadResultRows uses it.
        at = text.find(openingMarker, at);
        if (at == npos) return {};
        at += openingMarker.size();
    }
    const std::size_t end = closingMarker.empty() ? npos : text.find(closingMarker, at);
    if (end == npos) return {};
    return RepairUtf8(StripHTMLTags(text.substr(at, end - at)));
}

std::int32_t CountOccurrences(std::u16string_view text, std::u16string_view marker) {
    if (marker.empty()) return 0;
    std::int32_t count = 0;
    // Stepping by the marker's length keeps matches apart: "aaaa" holds two "aa", not three.
    for (std::size_t at = text.find(marker); at != npos; at = text.find(marker, at + marker.size())) ++count;
    return count;
}

std::u16string RemoveLineBreaks(std::u16string_view text) {
    std::u16string withoutTabs;
    withoutTabs.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\t') withoutTabs += c;
    // Tabs go first, so a tab between CR and LF does not keep that pair from being removed.
    return Trim(ReplaceAll(withoutTabs, u"\r\n", u""));
}

std::u16string ListItems(std::u16string_view text, char16_t separator) {
    std::u16string result;
    // An empty "<li></li>" ends the list even when items follow it.
    for (TElement item = NextElement(text, 0, u"<li>", u"</li>"); item.Found && !item.Inner.empty();
         item = NextElement(text, item.Next, u"<li>", u"</li>")) {
        result += RemoveLineBreaks(StripHTMLTags(item.Inner));
        result += separator;
        result += u' ';
    }
    // Example: "<li>Drama</li><li>Romance</li>" builds "Drama, Romance, ". The trim drops the
    // final blank and pop_back the final ",", giving "Drama, Romance".
    result = Trim(result);
    if (!result.empty() && result.back() == separator) result.pop_back();
    return result;
}

std::u16string TableRowsToText(std::u16string_view text, std::u16string_view rowEnd,
                               std::u16string_view cellSeparator) {
    // Rows written "<TR>" are lowered first, so the same "<tr>" search finds them.
    const std::u16string table = LowerRowTags(text);
    std::u16string result;
    for (TElement row = NextElement(table, 0, u"<tr>", u"</tr>"); row.Found;
         row = NextElement(table, row.Next, u"<tr>", u"</tr>")) {
        // Each "</td>" becomes the separator before the tags go, so "<td>A</td><td>B</td>" gives
        // "A||B||".
        const std::u16string cells = StripHTMLTags(ReplaceAll(row.Inner, u"</td>", cellSeparator));
        // The test comes before line breaks are removed, so a row holding only a line break does
        // not end the table.
        if (cells.empty()) break;
        const std::u16string trimmed = RemoveLineBreaks(cells);
        std::u16string_view line = trimmed;
        // At most one separator is removed from each end: "A||B||" becomes "A||B".
        if (line.starts_with(cellSeparator)) line.remove_prefix(cellSeparator.size());
        if (line.ends_with(cellSeparator)) line.remove_suffix(cellSeparator.size());
        result += line;
        result += rowEnd;
    }
    return result;
}

std::u16string RepairUtf8(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    bool ascii = true;
    for (char16_t c : text) {
        // A character above U+00FF cannot stand for a byte, so the text is returned as it is.
        if (c > 0xFF) return std::u16string(text);
        ascii = ascii && c < 0x80;
        bytes += static_cast<char>(c);
    }
    // Pure ASCII needs no repair, and bytes that are not valid UTF-8 are kept as Latin-1
    // characters: "Caf" U+00C3 U+00A9 becomes "Café", while "Caf" U+00E9 stays.
    if (ascii || !IsValidUtf8(bytes)) return std::u16string(text);
    return FromUtf8(bytes);
}

std::u16string PageLines(std::u16string_view body) {
    // A body without NUL stays whole, since find then gives npos.
    body = body.substr(0, body.find(u'\0'));
    std::u16string lines;
    lines.reserve(body.size() + body.size() / 16 + 2);
    std::size_t from = 0;
    for (std::size_t at; (at = body.find_first_of(u"\r\n", from)) != npos;) {
        (lines += body.substr(from, at - from)) += u"\r\n";
        // A CR directly followed by LF is one break; LF then CR counts as two, so "a\n\rb" gives
        // an empty line between a and b.
        from = at + (body.substr(at).starts_with(u"\r\n") ? 2 : 1);
    }
    // A last line without a break gets one, a body that ends in a break gets none extra, and an
    // empty body stays empty.
    if (from < body.size()) (lines += body.substr(from)) += u"\r\n";
    return lines;
}

std::u16string RemovePairsOfBlanks(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t run = 0;
    for (char16_t c : text) {
        if (c == u' ') {
            ++run;
            continue;
        }
        // Only U+0020 counts. An odd run keeps one blank and an even run none: three blanks give
        // one, and "Actor  One" becomes "ActorOne".
        if (run % 2) result += u' ';
        run = 0;
        result += c;
    }
    // A run at the end of the text is handled the same way.
    if (run % 2) result += u' ';
    return result;
}

}  // namespace hx::mediora
