// The portable look-up functions: keywords, character references and picture file names.
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "toolkit/SearchInfo.h"
#include "toolkit/VellPack.h"

namespace hx {

namespace {

int DigitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (hex && c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A reference's character: a pair above 0xFFFF; U+FFFD for 0 and for a lone surrogate.
std::u16string CharacterOf(std::uint32_t value) {
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return u"\uFFFD";
    if (value <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(value));
    value -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (value >> 10)), static_cast<char16_t>(0xDC00 + (value & 0x3FF))};
}

// The named references in one scan. Each '&' starts at most one of them; the only reference
// that a replacement makes and a later step decodes is "&amp;nbsp;", via "&nbsp;".
std::u16string DecodeNamed(std::u16string_view text) {
    static constexpr std::u16string_view kNamed[][2] = {
        {u"&amp;br;", u"\r\n"}, {u"&br;", u"\r\n"}, {u"&lt;", u"<"},  {u"&gt;", u">"},
        {u"&quot;", u"\""},     {u"&amp;nbsp;", u" "}, {u"&amp;", u"&"}, {u"&nbsp;", u" "},
    };
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t amp = text.find(u'&', i);
        out.append(text.substr(i, amp == std::u16string_view::npos ? amp : amp - i));
        if (amp == std::u16string_view::npos) break;
        i = amp + 1;
        out += u'&';
        for (const auto& named : kNamed) {
            if (text.substr(amp, named[0].size()) != named[0]) continue;
            out.back() = named[1][0];
            out.append(named[1].substr(1));
            i = amp + named[0].size();
            break;
        }
    }
    return out;
}

// The numeric references that start with "&#x" (hex) or "&#", with the result of the rule
// "take the first such reference, replace every occurrence of its text regardless of case
// (the character after the digits included), search again from the start; stop when none is
// left, when it has no digit, or when it lies where the previous one lay" - in time linear in
// the text.
//
// The text is a linked list of characters. Every reference text (opener, up to five digits and
// the character after them, lower-cased) indexes the places where it starts, so replacing all
// occurrences of one text visits only those places. A replacement can change a reference only
// within the nine characters before it (one whose last character was removed, whose digits now
// run on, or an opener that the new character completes), so only those are indexed again;
// entries that no longer hold their text are dropped when their text comes up.
class TNumericReferences {
public:
    TNumericReferences(std::u16string_view text, bool hex) : hex_(hex), openerSize_(hex ? 3 : 2) {
        const std::u16string lower = LowerCase(text);
        for (auto* v : {&next_, &prev_}) v->reserve(text.size() + text.size() / 4);
        char_.reserve(next_.capacity());
        lower_.reserve(next_.capacity());
        stamp_.reserve(next_.capacity());
        for (std::size_t i = 0; i < text.size(); ++i) Append(text[i], lower[i]);
        for (int n = head_; n >= 0; n = next_[n]) Index(n);
    }

    std::u16string Decode() {
        int previous = -1;
        int from = head_;
        for (;;) {
            const int at = FirstOpener(from);
            if (at < 0 || at == previous) break;
            const TReference first = Read(at);
            if (first.Digits == 0) break;
            previous = ReplaceEvery(first, at);
            from = Back(previous, openerSize_ - 1);
        }
        std::u16string out;
        for (int n = head_; n >= 0; n = next_[n]) out += char_[n];
        return out;
    }

private:
    struct TReference {
        int Digits = 0;
        std::uint32_t Value = 0;
        int Last = -1;  // its last character: the one after the digits, or the last digit at the end
        std::u16string Text;  // lower-cased
    };

    int Append(char16_t c, char16_t lower) {
        const int n = static_cast<int>(char_.size());
        char_.push_back(c);
        lower_.push_back(lower);
        next_.push_back(-1);
        prev_.push_back(tail_);
        stamp_.push_back(0);
        if (tail_ >= 0) next_[tail_] = n;
        else head_ = n;
        tail_ = n;
        return n;
    }

    bool IsOpener(int n) const {
        static constexpr char16_t kOpener[] = u"&#x";
        for (int i = 0; i < openerSize_; ++i, n = next_[n])
            if (n < 0 || lower_[n] != kOpener[i]) return false;
        return true;
    }

    int FirstOpener(int n) const {
        while (n >= 0 && !IsOpener(n)) n = next_[n];
        return n;
    }

    int Back(int n, int steps) const {
        for (; steps > 0 && prev_[n] >= 0; --steps) n = prev_[n];
        return n;
    }

    // The reference at an opener.
    TReference Read(int at) const {
        TReference r;
        int n = at;
        for (int i = 0; i < openerSize_; ++i, n = next_[n]) {
            r.Text += lower_[n];
            r.Last = n;
        }
        for (int d; r.Digits < 5 && n >= 0 && (d = DigitValue(char_[n], hex_)) >= 0; ++r.Digits, n = next_[n]) {
            r.Value = r.Value * (hex_ ? 16 : 10) + static_cast<std::uint32_t>(d);
            r.Text += lower_[n];
            r.Last = n;
        }
        if (n >= 0) {
            r.Text += lower_[n];
            r.Last = n;
        }
        return r;
    }

    void Index(int n) {
        if (!IsOpener(n)) return;
        TReference r = Read(n);
        if (r.Digits > 0) places_[std::move(r.Text)].push_back(n);
    }

    // Replaces every occurrence of the reference first, which starts at at and is the first one
    // in the text, left to right without overlap; returns the node of the character at at.
    int ReplaceEvery(const TReference& first, int at) {
        std::vector<int> places = std::move(places_[first.Text]);
        places_.erase(first.Text);
        places.push_back(at);
        // The places that hold the text now, each once, with where each ends.
        ++pass_;
        std::vector<std::pair<int, int>> found;
        for (int n : places) {
            if (stamp_[n] == pass_ || !Alive(n) || !IsOpener(n)) continue;
            const TReference r = Read(n);
            if (r.Text != first.Text) continue;
            stamp_[n] = pass_;
            found.emplace_back(n, r.Last);
        }
        // An occurrence that starts on the last character of another (an "&") overlaps it: of a
        // run of such, the first is replaced, the second not, the third again, and so on.
        std::unordered_map<int, int> lastOf;
        std::unordered_map<int, bool> follows;
        for (const auto& [start, last] : found) {
            lastOf.emplace(start, last);
            if (stamp_[last] == pass_) follows.emplace(last, true);
        }
        const std::u16string character = CharacterOf(first.Value);
        const std::u16string lower = LowerCase(character);
        int atNode = -1;
        std::vector<int> inserted;
        for (const auto& entry : found) {
            const int head = entry.first;
            if (follows.count(head)) continue;
            bool replace = true;
            for (int start = head;; replace = !replace) {
                const int last = lastOf[start];
                if (replace) {
                    const int node = Splice(start, last, character, lower);
                    if (start == at) atNode = node;
                    inserted.push_back(node);
                }
                if (stamp_[last] != pass_) break;
                start = last;
            }
        }
        for (int node : inserted) {
            for (int n = Back(node, 8), steps = 0; n >= 0 && steps < 8 + static_cast<int>(character.size());
                 n = next_[n], ++steps)
                Index(n);
        }
        return atNode;
    }

    bool Alive(int n) const { return prev_[n] >= 0 || head_ == n; }

    // Puts the character in place of the nodes start..last; returns its first node.
    int Splice(int start, int last, const std::u16string& character, const std::u16string& lower) {
        const int before = prev_[start];
        const int after = next_[last];
        for (int n = start;; n = next_[n]) {
            prev_[n] = -1;
            if (head_ == n) head_ = -1;
            if (n == last) break;
        }
        int link = before;
        int firstNode = -1;
        for (std::size_t i = 0; i < character.size(); ++i) {
            const int n = NewNode(character[i], lower[i]);
            prev_[n] = link;
            if (link >= 0) next_[link] = n;
            else head_ = n;
            if (firstNode < 0) firstNode = n;
            link = n;
        }
        next_[link] = after;
        if (after >= 0) prev_[after] = link;
        return firstNode;
    }

    int NewNode(char16_t c, char16_t lower) {
        const int n = static_cast<int>(char_.size());
        char_.push_back(c);
        lower_.push_back(lower);
        next_.push_back(-1);
        prev_.push_back(-1);
        stamp_.push_back(0);
        return n;
    }

    const bool hex_;
    const int openerSize_;
    std::vector<char16_t> char_, lower_;
    std::vector<int> next_, prev_;
    std::vector<unsigned> stamp_;
    unsigned pass_ = 0;
    int head_ = -1, tail_ = -1;
    std::unordered_map<std::u16string, std::vector<int>> places_;
};

}  // namespace

std::u16string MakeKeywords(std::u16string_view title) {
    const std::u16string text = AsciiLowerCase(Trim(title));
    std::u16string keywords;
    std::u16string word;
    const auto endWord = [&] {
        if (word.size() >= 3) {
            if (!keywords.empty()) keywords += u", ";
            keywords += word;
        }
        word.clear();
    };
    for (char16_t c : text) {
        if (IsCharAlphaNumeric(c)) word += c;
        else endWord();
    }
    endWord();
    return keywords;
}

std::u16string DecodeHTMLEntities(std::u16string_view text) {
    const std::u16string named = DecodeNamed(text);
    if (named.find(u"&#") == std::u16string::npos) return named;
    const std::u16string hex = TNumericReferences(named, true).Decode();
    return TNumericReferences(hex, false).Decode();
}

bool IsSafeFileName(std::u16string_view name) {
    if (name.find_first_not_of(u'.') == std::u16string_view::npos) return false;  // empty, "." or ".."
    for (char16_t c : name)
        if (c < 32 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) return false;
    return !IsDeviceName(name);
}

std::u16string PictureFileName(std::u16string_view pictureURL) {
    std::u16string rest = ExtractURLFileName(pictureURL);
    const std::u16string name = FetchPart(rest, u"?", false);
    if (IsSafeFileName(name)) return name;
    std::u16string safe = u"picture";
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot + 1 < name.size() && name.size() - dot <= 9) {
        const std::u16string_view ext = std::u16string_view(name).substr(dot + 1);
        bool plain = true;
        for (char16_t c : ext) plain = plain && c < 128 && IsCharAlphaNumeric(c);
        if (plain) (safe += u'.') += ext;
    }
    return safe;
}

}  // namespace hx
