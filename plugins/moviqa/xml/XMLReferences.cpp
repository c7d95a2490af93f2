#include "plugins/moviqa/xml/XMLReferences.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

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

bool IsAsciiAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The named references by their lower-cased name between "&" and ";", with the character they
// stand for. The one row without a semicolon is matched on its own.
struct TNamedTable {
    std::unordered_map<std::u16string, char16_t> bySemicolonName;
    std::u16string bareName;
    char16_t bareCode = 0;
    std::size_t longest = 0;
};

char16_t LowerForm(char16_t code) {
    return (code >= 192 && code <= 222 && code != 215) ? code + 32 : code;
}

const TNamedTable& NamedTable() {
    static const TNamedTable table = [] {
        TNamedTable t;
        for (const auto& row : EntityNames) {
            std::string_view name(row.Name + 1);
            std::u16string key;
            for (char ch : name) key += AsciiLower(static_cast<char16_t>(ch));
            if (!key.empty() && key.back() == u';') {
                key.pop_back();
                t.bySemicolonName.emplace(key, LowerForm(row.Code));
                t.longest = std::max(t.longest, key.size());
            } else {
                t.bareName = key;
                t.bareCode = LowerForm(row.Code);
            }
        }
        return t;
    }();
    return table;
}

// Replaces every occurrence of from (exact case), left to right without rescanning.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    std::size_t pos = text.find(from);
    if (pos == std::u16string::npos) return;
    std::u16string out;
    out.reserve(text.size());
    std::size_t last = 0;
    for (; pos != std::u16string::npos; pos = text.find(from, last)) {
        out.append(text, last, pos - last);
        out.append(to);
        last = pos + from.size();
    }
    out.append(text, last, std::u16string::npos);
    text.swap(out);
}

void AppendCode(std::u16string& out, std::uint32_t code) {
    if (code == 0) {
        out += u'\uFFFD';
    } else if (code > 0xFFFF) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

int DigitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (!hex) return -1;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// One pass over the numeric references with the given opener ("&#x" or "&#"). The first
// reference found makes its exact form (opener, up to 5 digits and the character after them),
// regardless of case, stand for its character everywhere in the text. A reference without
// digits, or a replacement that leaves a new reference where the old one began, ends the making
// of new forms; forms already made still apply to the rest of the text. This is the result of
// replacing form after form and searching again from the start, in one pass.
std::u16string ReplaceNumericReferences(const std::u16string& text, bool hex) {
    const std::size_t openerSize = hex ? 3 : 2;
    auto findOpener = [&](std::size_t from) {
        for (std::size_t p = text.find(u"&#", from); p != std::u16string::npos; p = text.find(u"&#", p + 1)) {
            if (!hex || (p + 2 < text.size() && AsciiLower(text[p + 2]) == u'x')) return p;
        }
        return std::u16string::npos;
    };
    std::size_t p = findOpener(0);
    if (p == std::u16string::npos) return text;

    std::unordered_map<std::u16string, std::u16string> forms;
    bool makingForms = true;
    std::u16string out;
    out.reserve(text.size());
    std::size_t last = 0;
    for (; p != std::u16string::npos; p = findOpener(last)) {
        out.append(text, last, p - last);
        std::size_t end = p + openerSize;
        std::uint32_t code = 0;
        while (end < text.size() && end - (p + openerSize) < 5 && DigitValue(text[end], hex) >= 0)
            code = code * (hex ? 16 : 10) + DigitValue(text[end++], hex);
        if (end == p + openerSize) {
            makingForms = false;
            out.append(text, p, openerSize);
            last = p + openerSize;
            continue;
        }
        if (end < text.size()) ++end;
        std::u16string key;
        for (std::size_t i = p; i < end; ++i) key += AsciiLower(text[i]);
        if (makingForms) {
            std::u16string ch;
            AppendCode(ch, code);
            // "&" followed by the rest of an opener would be found at the same place again.
            const std::u16string_view rest = std::u16string_view(text).substr(end);
            if (ch == u"&" && rest.size() >= openerSize - 1 && rest[0] == u'#' &&
                (!hex || AsciiLower(rest[1]) == u'x'))
                makingForms = false;
            out += ch;
            forms.emplace(std::move(key), std::move(ch));
            last = end;
        } else if (auto it = forms.find(key); it != forms.end()) {
            out += it->second;
            last = end;
        } else {
            out.append(text, p, openerSize);
            last = p + openerSize;
        }
    }
    out.append(text, last, std::u16string::npos);
    return out;
}

}  // namespace

std::u16string DecodeNamedEntities(std::u16string_view text) {
    std::size_t amp = text.find(u'&');
    if (amp == std::u16string_view::npos) return std::u16string(text);
    const TNamedTable& table = NamedTable();
    std::u16string out;
    out.reserve(text.size());
    out.append(text.substr(0, amp));
    std::u16string key;
    for (std::size_t i = amp; i < text.size();) {
        if (text[i] != u'&') {
            out += text[i++];
            continue;
        }
        key.clear();
        std::size_t j = i + 1;
        while (j < text.size() && key.size() <= table.longest && IsAsciiAlnum(text[j]))
            key += AsciiLower(text[j++]);
        if (j < text.size() && text[j] == u';') {
            if (auto it = table.bySemicolonName.find(key); it != table.bySemicolonName.end()) {
                out += it->second;
                i = j + 1;
                continue;
            }
        }
        if (key.compare(0, table.bareName.size(), table.bareName) == 0) {
            out += table.bareCode;
            i += 1 + table.bareName.size();
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::u16string UnescapeXMLText(std::u16string_view text) {
    std::u16string out(text);
    if (text.find(u'&') == std::u16string_view::npos) return out;
    ReplaceAll(out, u"&amp;br;", u"\r\n");
    ReplaceAll(out, u"&br;", u"\r\n");
    ReplaceAll(out, u"&lt;", u"<");
    ReplaceAll(out, u"&gt;", u">");
    ReplaceAll(out, u"&quot;", u"\"");
    ReplaceAll(out, u"&apos;", u"'");
    ReplaceAll(out, u"&amp;", u"&");
    ReplaceAll(out, u"&nbsp;", u" ");
    out = ReplaceNumericReferences(out, true);
    return ReplaceNumericReferences(out, false);
}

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
    if (out.find(u'\0') != std::u16string::npos) ReplaceAll(out, std::u16string_view(u"\0", 1), u"&#xFFFD;");
    return out;
}

}  // namespace hx
