#include "plugins/moviqa/xml/XMLReferences.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace hx {

const TEntityName EntityNames[EntityNameCount] = {
    {"&nbsp;", 32},    {"&iexcl;", 161},  {"&cent;", 162},   {"&pound;", 163},  {"&curren;", 164},
    {"&yen;", 165},    {"&brvbar;", 166}, {"&sect;", 167},   {"&uml;", 168},    {"&copy;", 169},
    {"&ordf;", 170},   {"&laquo;", 171},  {"&not;", 172},    {"&shy;", 173},    {"&reg;", 174},
    {"&macr;", 175},   {"&deg;", 176},    {"&plusmn;", 177}, {"&sup2;", 178},   {"&sup3;", 179},
    {"&acute;", 180},  {"&micro;", 181},  {"&para;", 182},   {"&middot;", 183}, {"&cedil;", 184},
    {"&sup1;", 185},   {"&ordm;", 186},   {"&raquo;", 187},  {"&frac14;", 188}, {"&frac12;", 189},
    {"&frac34;", 190}, {"&iquest;", 191}, {"&Agrave;", 192}, {"&Aacute;", 193}, {"&Acirc;", 194},
    {"&Atilde;", 195}, {"&Auml;", 196},   {"&Aring;", 197},  {"&AElig;", 198},  {"&Ccedil;", 199},
    {"&Egrave;", 200}, {"&Eacute;", 201}, {"&Ecirc;", 202},  {"&Euml;", 203},   {"&Igrave;", 204},
    {"&Iacute;", 205}, {"&Icirc;", 206},  {"&Iuml;", 207},   {"&ETH;", 208},    {"&Ntilde;", 209},
    {"&Ograve;", 210}, {"&Oacute;", 211}, {"&Ocirc;", 212},  {"&Otilde;", 213}, {"&Ouml;", 214},
    {"&times;", 215},  {"&Oslash;", 216}, {"&Ugrave;", 217}, {"&Uacute;", 218}, {"&Ucirc;", 219},
    {"&Uuml;", 220},   {"&Yacute;", 221}, {"&THORN;", 222},  {"&szlig;", 223},  {"&agrave;", 224},
    {"&aacute;", 225}, {"&acirc;", 226},  {"&atilde;", 227}, {"&auml;", 228},   {"&aring;", 229},
    {"&aelig;", 230},  {"&ccedil;", 231}, {"&egrave;", 232}, {"&eacute;", 233}, {"&ecirc;", 234},
    {"&euml;", 235},   {"&igrave;", 236}, {"&iacute;", 237}, {"&icirc;", 238},  {"&iuml;", 239},
    {"&eth;", 240},    {"&ntilde;", 241}, {"&ograve;", 242}, {"&oacute;", 243}, {"&ocirc;", 244},
    {"&otilde;", 245}, {"&ouml;", 246},   {"&divide;", 247}, {"&oslash;", 248}, {"&ugrave;", 249},
    {"&uacute;", 250}, {"&ucirc;", 251},  {"&uuml;", 252},   {"&yacute;", 253}, {"&thorn;", 254},
    {"&yuml;", 255},   {"&quot;", 34},    {"&ndash", 45},
};

namespace {

// The rows for the upper-case Latin-1 letters have a lower-case twin 32 codes higher.
char16_t LowerForm(char16_t code) {
    return (code >= 192 && code <= 222 && code != 215) ? code + 32 : code;
}

// A reference name of at most eight ASCII letters and digits as one number, so that looking a
// name up allocates nothing.
template <class Ch>
std::uint64_t PackedName(std::basic_string_view<Ch> name, bool lower) {
    std::uint64_t packed = 0;
    for (Ch c : name) packed = (packed << 8) | static_cast<std::uint8_t>(lower ? AsciiLower(c) : c);
    return packed;
}

// The named references by their name between "&" and ";"; the one row without a semicolon is
// matched on its own.
class TNamedTable {
public:
    TNamedTable() {
        for (const auto& row : EntityNames) {
            std::string_view name(row.Name + 1);
            if (name.back() != ';') {
                bare_ = Ascii(name);
                bareCode_ = row.Code;
                continue;
            }
            name.remove_suffix(1);
            rows_.push_back({PackedName(name, true), PackedName(name, false), row.Code});
            longest_ = std::max(longest_, name.size());
        }
        // Stable, so that of two rows spelled alike but for case the first in the table leads.
        std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.lower < b.lower; });
    }

    // The character of the reference at the start of text (which starts with "&") and the
    // reference's length; length 0 when none is there.
    std::pair<char16_t, std::size_t> Match(std::u16string_view text) const {
        std::size_t end = 1;
        while (end < text.size() && end <= longest_ + 1 && IsAsciiAlnum(text[end])) ++end;
        if (end <= longest_ + 1 && end < text.size() && text[end] == u';') {
            if (const auto code = Find(text.substr(1, end - 1))) return {*code, end + 1};
        }
        if (end > bare_.size() && SameIgnoringAsciiCase(text.substr(1, bare_.size()), std::u16string_view(bare_)))
            return {Rule(text.substr(1, bare_.size()) == bare_, bareCode_), bare_.size() + 1};
        return {0, 0};
    }

private:
    struct Row {
        std::uint64_t lower, exact;
        char16_t code;
    };

    // A name spelled exactly as a row gives that row's character; any other spelling gives the
    // lower-case form.
    static char16_t Rule(bool exact, char16_t code) { return exact ? code : LowerForm(code); }

    std::optional<char16_t> Find(std::u16string_view name) const {
        const std::uint64_t lower = PackedName(name, true), exact = PackedName(name, false);
        auto it = std::lower_bound(rows_.begin(), rows_.end(), lower, [](const Row& r, std::uint64_t v) { return r.lower < v; });
        if (it == rows_.end() || it->lower != lower) return std::nullopt;
        for (auto twin = it; twin != rows_.end() && twin->lower == lower; ++twin)
            if (twin->exact == exact) return twin->code;
        return Rule(false, it->code);
    }

    std::vector<Row> rows_;
    std::size_t longest_ = 0;
    std::u16string bare_;
    char16_t bareCode_ = 0;
};

const TNamedTable& NamedTable() {
    static const TNamedTable table;
    return table;
}

int DigitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (!hex) return -1;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A few units of look-ahead over a source of units.
template <class Source>
class TLookAhead {
public:
    explicit TLookAhead(Source& source) : source_(source) {}
    bool Peek(std::size_t k, char16_t& unit) {
        while (count_ <= k) {
            char16_t next;
            if (!source_.Next(next)) return false;
            units_[(head_ + count_++) % Capacity] = next;
        }
        unit = units_[(head_ + k) % Capacity];
        return true;
    }
    void Drop(std::size_t n) {
        head_ = (head_ + n) % Capacity;
        count_ -= n;
    }
    bool Empty() const { return count_ == 0; }
    bool Idle() const { return Empty() && source_.Idle(); }

private:
    static constexpr std::size_t Capacity = 16;  // the longest look: "&#x", 5 digits, 3 more
    Source& source_;
    char16_t units_[Capacity];
    std::size_t head_ = 0, count_ = 0;
};

// The units of the text after the first replacements, in this order, each over the whole text:
// "&amp;br;" and "&br;" by a line break, "&lt;", "&gt;", "&quot;", "&apos;", "&amp;" (one level:
// the "&" left behind is not read again, except that it can start "&nbsp;") and "&nbsp;". No
// replacement holds "&" but the one of "&amp;", so one walk from left to right gives the same.
class TXMLReferenceUnits {
public:
    explicit TXMLReferenceUnits(std::u16string_view text) : text_(text) {}

    bool Next(char16_t& unit) {
        if (lineFeed_) {
            lineFeed_ = false;
            unit = u'\n';
            return true;
        }
        if (position_ >= text_.size()) return false;
        unit = text_[position_++];
        // Every replacement starts with "&" and a letter; numeric references go by at once.
        if (unit != u'&' || position_ == text_.size() || !IsAsciiLetter(text_[position_])) return true;
        const std::u16string_view rest = text_.substr(position_ - 1);
        for (const auto& [from, to] : Replacements) {
            if (rest.starts_with(from)) {
                position_ += from.size() - 1;
                unit = to[0];
                lineFeed_ = to.size() > 1;
                return true;
            }
        }
        return true;
    }
    bool Idle() const { return !lineFeed_; }
    // Where the text not yet read starts; only moved while Idle.
    std::size_t& Position() { return position_; }

private:
    static constexpr std::pair<std::u16string_view, std::u16string_view> Replacements[] = {
        {u"&amp;br;", u"\r\n"}, {u"&br;", u"\r\n"},    {u"&lt;", u"<"},   {u"&gt;", u">"},   {u"&quot;", u"\""},
        {u"&apos;", u"'"},      {u"&amp;nbsp;", u" "}, {u"&amp;", u"&"},  {u"&nbsp;", u" "},
    };
    std::u16string_view text_;
    std::size_t position_ = 0;
    bool lineFeed_ = false;
};

// The numeric references with one opener ("&#x" or "&#") over the units of the source, as
// searching the text from its start again and again would leave them: the first reference
// found makes its form (opener, up to 5 digits and the unit after them, whatever it is) stand
// for its character everywhere, regardless of case. A reference without digits, or a character
// "&" that makes a new reference where the old one began, ends that search; forms made before
// still apply to the rest of the text. So the walk keeps the forms it made (as numbers, without
// a look-up while they are being made) and only looks them up once the search has ended.
template <class Source>
class TNumericReferenceUnits {
public:
    TNumericReferenceUnits(Source& source, bool hex) : ahead_(source), hex_(hex) {}

    bool Next(char16_t& unit) {
        if (low_) {
            unit = low_;
            low_ = 0;
            return true;
        }
        if (!ahead_.Peek(0, unit)) return false;
        if (unit == u'&' && Reference(unit)) return true;
        ahead_.Drop(1);
        return true;
    }
    bool Idle() const { return !low_ && ahead_.Idle(); }

    // The reference at the start of text, read straight from it while every stage holds nothing
    // back, when it is plain: digits, then a unit other than "&", for a character other than
    // "&" (so that no later stage could read it otherwise). The length read, 0 for any other.
    template <class Output>
    std::size_t Direct(std::u16string_view text, Output& out) {
        const std::size_t opener = hex_ ? 3 : 2;
        if (!searching_ || text.size() <= opener || text[1] != u'#' || (hex_ && AsciiLower(text[2]) != u'x')) return 0;
        TReading reading;
        std::size_t end = opener;
        while (end < text.size() && reading.Digit(text[end], hex_)) ++end;
        if (reading.digits == 0 || end == text.size() || text[end] == u'&') return 0;
        reading.End(&text[end]);
        if (reading.code == u'&') return 0;
        forms_.push_back(reading.form);
        char16_t unit;
        Character(reading.code, unit);
        out.Put(unit);
        if (low_) {
            out.Put(low_);
            low_ = 0;
        }
        return end + 1;
    }

private:
    // A reference's code and its form (digits, their number and the unit after them, regardless
    // of case) as one number.
    struct TReading {
        std::uint32_t code = 0;
        std::uint64_t form = 0;
        std::size_t digits = 0;
        bool Digit(char16_t c, bool hex) {
            const int d = DigitValue(c, hex);
            if (digits == 5 || d < 0) return false;
            code = code * (hex ? 16 : 10) + d;
            form = (form << 4) | d;
            ++digits;
            return true;
        }
        void End(const char16_t* after) {
            form = (form << 3) | digits;
            if (after) form = (form << 17) | 0x10000 | AsciiLower(*after);
        }
    };

    // Decodes the reference at the "&" in front, if it is one that applies.
    bool Reference(char16_t& unit) {
        const std::size_t opener = hex_ ? 3 : 2;
        char16_t c;
        if (!ahead_.Peek(1, c) || c != u'#') return false;
        if (hex_ && (!ahead_.Peek(2, c) || AsciiLower(c) != u'x')) return false;
        TReading reading;
        while (ahead_.Peek(opener + reading.digits, c) && reading.Digit(c, hex_)) {
        }
        if (reading.digits == 0) {
            StopSearch();
            return false;
        }
        std::size_t length = opener + reading.digits;
        const bool after = ahead_.Peek(length, c);
        reading.End(after ? &c : nullptr);
        length += after;
        if (searching_) {
            forms_.push_back(reading.form);
            char16_t next;
            if (reading.code == u'&' && ahead_.Peek(length, next) && next == u'#' &&
                (!hex_ || (ahead_.Peek(length + 1, next) && AsciiLower(next) == u'x')))
                StopSearch();
        } else if (!known_.contains(reading.form)) {
            return false;
        }
        ahead_.Drop(length);
        Character(reading.code, unit);
        return true;
    }

    // The library's character for a code: U+0000 cannot be carried, so it is U+FFFD; codes above
    // U+FFFF are surrogate pairs, whose second half waits in low_.
    void Character(std::uint32_t code, char16_t& unit) {
        if (code == 0) {
            unit = u'\uFFFD';
        } else if (code > 0xFFFF) {
            unit = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            low_ = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit = static_cast<char16_t>(code);
        }
    }

    void StopSearch() {
        if (!searching_) return;
        searching_ = false;
        known_.insert(forms_.begin(), forms_.end());
        forms_ = {};
    }

    TLookAhead<Source> ahead_;
    const bool hex_;
    bool searching_ = true;
    std::vector<std::uint64_t> forms_;
    std::unordered_set<std::uint64_t> known_;
    char16_t low_ = 0;  // the second half of a surrogate pair still to give
};

// Where the decoders write: a string of their own, or the text they read, which no reference
// makes longer, so that the writing never overtakes the reading.
class TAppendingOutput {
public:
    explicit TAppendingOutput(std::size_t capacity) { out_.reserve(capacity); }
    void Copy(std::u16string_view text) { out_.append(text); }
    void Put(char16_t unit) { out_ += unit; }
    std::u16string Result() { return std::move(out_); }

private:
    std::u16string out_;
};

class TInPlaceOutput {
public:
    TInPlaceOutput(std::u16string& text, std::size_t from) : text_(text), size_(from) {}
    void Copy(std::u16string_view text) {
        std::char_traits<char16_t>::move(text_.data() + size_, text.data(), text.size());
        size_ += text.size();
    }
    void Put(char16_t unit) { text_[size_++] = unit; }
    void Finish() {
        text_.resize(size_);
        // A text of references may have shrunk to a fraction of its room.
        if (text_.capacity() > 2 * text_.size() + 64) text_.shrink_to_fit();
    }

private:
    std::u16string& text_;
    std::size_t size_;
};

// text starts at its first "&".
template <class Output>
void DecodeNamed(std::u16string_view text, std::size_t amp, Output& out) {
    const TNamedTable& table = NamedTable();
    std::size_t done = 0;
    for (; amp != std::u16string_view::npos; amp = text.find(u'&', done)) {
        out.Copy(text.substr(done, amp - done));
        const auto [code, length] = table.Match(text.substr(amp));
        out.Put(length ? code : u'&');
        done = amp + std::max<std::size_t>(length, 1);
    }
    out.Copy(text.substr(done));
}

// One walk over the text: the XML references feed the hexadecimal ones, which feed the decimal
// ones, each with the few units of look-ahead it needs. Between references, once every stage
// has given all it holds, the text is copied as it stands.
template <class Output>
void Unescape(std::u16string_view text, std::size_t amp, Output& out) {
    TXMLReferenceUnits xml(text);
    TNumericReferenceUnits<TXMLReferenceUnits> hex(xml, true);
    TNumericReferenceUnits<TNumericReferenceUnits<TXMLReferenceUnits>> decimal(hex, false);
    std::size_t& position = xml.Position();
    for (char16_t unit;;) {
        if (decimal.Idle()) {
            amp = text.find(u'&', position);
            if (amp == std::u16string_view::npos) break;
            out.Copy(text.substr(position, amp - position));
            position = amp;
            std::size_t length = hex.Direct(text.substr(position), out);
            if (length == 0) length = decimal.Direct(text.substr(position), out);
            if (length) {
                position += length;
                continue;
            }
        }
        if (!decimal.Next(unit)) break;
        out.Put(unit);
    }
    out.Copy(text.substr(std::min(position, text.size())));
}

template <void (*Decode)(std::u16string_view, std::size_t, TAppendingOutput&)>
std::u16string Decoded(std::u16string_view text) {
    const std::size_t amp = text.find(u'&');
    if (amp == std::u16string_view::npos) return std::u16string(text);
    TAppendingOutput out(text.size());
    Decode(text, amp, out);
    return out.Result();
}

template <void (*Decode)(std::u16string_view, std::size_t, TInPlaceOutput&)>
void DecodeInPlace(std::u16string& text, std::size_t from) {
    const std::size_t amp = text.find(u'&', from);
    if (amp == std::u16string::npos) return;
    TInPlaceOutput out(text, from);
    Decode(std::u16string_view(text).substr(from), amp - from, out);
    out.Finish();
}

}  // namespace

std::u16string DecodeNamedEntities(std::u16string_view text) { return Decoded<DecodeNamed>(text); }
void DecodeNamedEntitiesInPlace(std::u16string& text) { DecodeInPlace<DecodeNamed>(text, 0); }
std::u16string UnescapeXMLText(std::u16string_view text) { return Decoded<Unescape>(text); }
void UnescapeXMLTextInPlace(std::u16string& text, std::size_t from) { DecodeInPlace<Unescape>(text, from); }

std::u16string EscapeXMLText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                out += u"&br;";
                ++i;
            } else {
                out += c;
            }
            break;
        default: out += c;
        }
    }
    std::size_t first = 0, last = out.size();
    while (first < last && out[first] <= 32) ++first;
    while (last > first && out[last - 1] <= 32) --last;
    if (first > 0 || last < out.size()) {
        auto blanks = [&](std::size_t from, std::size_t to) {
            std::size_t n = 0;
            for (std::size_t i = from; i < to; ++i) n += out[i] == u' ';
            return n;
        };
        const std::size_t lead = blanks(0, first);
        const std::size_t trail = first == last ? 0 : blanks(last, out.size());
        std::u16string rebuilt;
        rebuilt.reserve(last - first + 5 * (lead + trail));
        for (std::size_t i = 0; i < lead; ++i) rebuilt += u"&#32;";
        rebuilt.append(out, first, last - first);
        for (std::size_t i = 0; i < trail; ++i) rebuilt += u"&#32;";
        out.swap(rebuilt);
    }
    // XML cannot carry U+0000; it is written as the replacement character it reads back as.
    if (out.find(u'\0') != std::u16string::npos) {
        std::u16string clean;
        clean.reserve(out.size() + 16);
        for (char16_t c : out) {
            if (c) clean += c;
            else clean += u"&#xFFFD;";
        }
        out.swap(clean);
    }
    return out;
}

}  // namespace hx
