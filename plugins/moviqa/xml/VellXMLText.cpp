/*
 * Case-insensitive comparison and "name=value" attribute lines. TParamList finds a line by the
 * part before its first "=", and ParseAttributes builds such lines from a tag. The position
 * helpers return 1-based positions, with 0 for none.
 */
#include <algorithm>

#include "plugins/moviqa/xml/TagText.h"
#include "plugins/moviqa/xml/VellXML.h"
#include "platform/text.h"

namespace hx {

namespace {

// ASCII pairs are compared directly; other units are lower-cased one at a time, so surrogate
// halves are compared separately.
bool SameUnit(char16_t a, char16_t b) {
    if (a == b) return true;
    if (a < 0x80 && b < 0x80) return AsciiLower(a) == AsciiLower(b);
    return LowerCase(std::u16string_view(&a, 1)) == LowerCase(std::u16string_view(&b, 1));
}

}  // namespace

bool SameText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameUnit(a[i], b[i])) return false;
    return true;
}

std::u16string TParamList::Names(int index) const {
    const std::u16string& line = lines_.at(index);
    const std::size_t eq = line.find(u'=');
    return eq == std::u16string::npos ? std::u16string() : line.substr(0, eq);
}

std::u16string TParamList::ValueFromIndex(int index) const {
    const std::u16string& line = lines_.at(index);
    const std::size_t eq = line.find(u'=');
    return eq == std::u16string::npos ? std::u16string() : line.substr(eq + 1);
}

// A line without "=" has no name and never matches; of several matching lines the first wins.
int TParamList::IndexOfName(std::u16string_view name) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::size_t eq = lines_[i].find(u'=');
        if (eq != std::u16string::npos && SameText(std::u16string_view(lines_[i]).substr(0, eq), name))
            return static_cast<int>(i);
    }
    return -1;
}

// A missing name and an empty value both give an empty string.
std::u16string TParamList::Values(std::u16string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? std::u16string() : ValueFromIndex(i);
}

void TParamList::SetValue(std::u16string_view name, std::u16string_view value) {
    std::u16string line(name);
    line += u'=';
    line += value;
    const int i = IndexOfName(name);
    if (i < 0) lines_.push_back(std::move(line));
    else lines_[i] = std::move(line);
}

std::u16string TParamList::Text() const {
    std::u16string out;
    for (const auto& line : lines_) {
        out += line;
        out += u"\r\n";
    }
    return out;
}

std::u16string ExtractTagName(std::u16string_view tag) { return std::u16string(TagName(tag)); }

void ParseAttributes(std::u16string_view tag, TParamList& list) {
    list.Clear();
    ForEachAttributeLine(tag, [&](std::u16string_view segment) {
        std::u16string line;
        for (char16_t c : segment)
            if (c != u'"') line += c;
        const std::size_t eq = line.find(u'=');
        if (eq != std::u16string::npos) UnescapeXMLTextInPlace(line, eq + 1);
        list.Add(std::move(line));
    });
}

// LastPos(u"b", u"abcb") finds index 3 and returns 4; an empty sub gives 0.
int LastPos(std::u16string_view sub, std::u16string_view text) {
    if (sub.empty()) return 0;
    const std::size_t p = text.rfind(sub);
    return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// ch is tested before the depth changes, so a ch equal to opening is found at depth 0. With equal
// brackets the depth toggles between 0 and 1. For ',' in "a[b,c],d" the result is 7, because the
// comma at index 3 lies at depth 1.
int PosOutsideBrackets(char16_t ch, std::u16string_view text, char16_t opening, char16_t closing) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == ch && depth == 0) return static_cast<int>(i) + 1;
        if (c == opening) depth = opening == closing ? 1 - depth : depth + 1;
        else if (c == closing) --depth;
    }
    return 0;
}

// Only the delimiter's first unit is searched for, but its whole length is removed: "a[x;y];b"
// with ";" returns "a[x;y]" and leaves "b". With no match, the whole text is returned and text is
// emptied.
std::u16string FetchPartOutsideBrackets(std::u16string& text, std::u16string_view delimiter) {
    const int p = delimiter.empty() ? 0 : PosOutsideBrackets(delimiter[0], text, u'[', u']');
    std::u16string part;
    if (p == 0) {
        part.swap(text);
        text.clear();
    } else {
        part = text.substr(0, p - 1);
        text.erase(0, std::min(text.size(), p - 1 + delimiter.size()));
    }
    return part;
}

}  // namespace hx
