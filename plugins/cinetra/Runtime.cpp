#include "plugins/cinetra/Runtime.h"

#include "platform/text.h"

namespace hx::cinetra {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// The pattern's literals, lower case: they are matched caselessly, and no character outside
// ASCII is caselessly equal to any of their letters.
constexpr std::u16string_view kLabel = u"runtime:</h4>";
constexpr std::u16string_view kOpen = u"<time";
constexpr std::u16string_view kClose = u"</time";
constexpr std::u16string_view kQuote = u"\">";

// What "." does not match with any line break as newline.
bool IsLineBreak(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// What "\s" matches without Unicode properties.
bool IsBlank(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

bool At(std::u16string_view text, std::size_t pos, std::u16string_view literal) {
    if (pos > text.size() || text.size() - pos < literal.size()) return false;
    for (std::size_t i = 0; i < literal.size(); ++i)
        if (AsciiLower(text[pos + i]) != literal[i]) return false;
    return true;
}

std::size_t Find(std::u16string_view text, std::u16string_view literal, std::size_t from) {
    for (std::size_t pos = from; pos + literal.size() <= text.size(); ++pos)
        if (At(text, pos, literal)) return pos;
    return npos;
}

// The last place in [from, to) where the literal starts and ends by to.
std::size_t FindLast(std::u16string_view text, std::u16string_view literal, std::size_t from, std::size_t to) {
    for (std::size_t end = to; end >= from + literal.size(); --end)
        if (At(text, end - literal.size(), literal)) return end - literal.size();
    return npos;
}

std::size_t SkipBlanks(std::u16string_view text, std::size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

std::size_t LineEnd(std::u16string_view text, std::size_t pos) {
    while (pos < text.size() && !IsLineBreak(text[pos])) ++pos;
    return pos;
}

}  // namespace

// The pattern matches at the first label followed by blanks and "<time" that can complete. From
// there both ".*" stay on the line and take all they can: the group ends where the line ends when
// blanks run from there to "</time" (blanks may cross a vertical tab or form feed), else at the
// line's last "</time" (so it keeps the blanks before it); it starts after the last `">` before
// that end. A label whose "<time" lies on a line that failed fails the same way.
std::optional<std::u16string_view> FindRuntime(std::u16string_view page) {
    std::size_t failedLineEnd = 0;
    for (std::size_t from = 0, label; (label = Find(page, kLabel, from)) != npos;) {
        const std::size_t open = SkipBlanks(page, label + kLabel.size());
        from = open;
        if (open < failedLineEnd || !At(page, open, kOpen)) continue;
        const std::size_t rest = open + kOpen.size();
        const std::size_t lineEnd = LineEnd(page, rest);
        const std::size_t end =
            At(page, SkipBlanks(page, lineEnd), kClose) ? lineEnd : FindLast(page, kClose, rest, lineEnd);
        if (end != npos) {
            const std::size_t quote = FindLast(page, kQuote, rest, end);
            if (quote != npos) return page.substr(quote + kQuote.size(), end - quote - kQuote.size());
        }
        failedLineEnd = lineEnd;
    }
    return std::nullopt;
}

}  // namespace hx::cinetra
