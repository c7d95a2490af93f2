// Text helpers of the parser and the document: trimming, and reading tag names
// and attribute lines on bytes (the parser) or UTF-16 text alike.
#pragma once

#include <string>
#include <string_view>

namespace hx {

template <class Ch>
std::basic_string_view<Ch> TrimControls(std::basic_string_view<Ch> s) {
    std::size_t first = 0, last = s.size();
    while (first < last && static_cast<unsigned>(s[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned>(s[last - 1]) <= 32) --last;
    return s.substr(first, last - first);
}

// The name between the opener and the first blank (or "/", or the closer).
template <class Ch>
std::basic_string_view<Ch> TagName(std::basic_string_view<Ch> tag) {
    if (tag.empty()) return tag;
    auto rest = tag.substr(1);
    std::size_t end = rest.find(Ch(' '));
    if (end == rest.npos) end = rest.find(Ch('/'));
    if (end == rest.npos) end = rest.empty() ? 0 : rest.size() - 1;
    return TrimControls(rest.substr(0, end));
}

// Calls emit(segment) for each attribute line of the tag: the text after the name up to the
// closer, split at blanks and line breaks outside double quotes; empty lines are skipped. The
// segment still holds its double quotes.
template <class Ch, class Emit>
void ForEachAttributeLine(std::basic_string_view<Ch> tag, Emit emit) {
    const std::size_t blank = tag.find(Ch(' '));
    if (blank == tag.npos) return;
    auto part = tag.substr(blank + 1);
    std::size_t close = part.find(Ch('>'));
    if (close == part.npos) close = part.size();
    else if (close > 0 && part[close - 1] == Ch('/')) --close;
    part = TrimControls(part.substr(0, close));
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < part.size(); ++i) {
        const Ch c = part[i];
        if (c == Ch('"')) {
            quoted = !quoted;
        } else if (!quoted && (c == Ch(' ') || c == Ch('\r') || c == Ch('\n'))) {
            if (i > start) emit(part.substr(start, i - start));
            start = i + 1;
        }
    }
    if (part.size() > start) emit(part.substr(start));
}

}  // namespace hx
