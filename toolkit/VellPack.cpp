/*
 * Holds the shared text helpers: markup stripping, percent-encoding, cutting a string at a
 * delimiter, taking the file-name part of a path, zero padding, trimming and replace-all. The
 * functions are independent of each other except URLEncode, which converts the text to bytes and
 * passes them to PercentEncode. The only state is the executable's folder, computed once when this
 * file's statics are initialized and exposed through the read-only AppPath reference.
 */
#include "toolkit/VellPack.h"

#include "platform/executable.h"
#include "platform/files.h"
#include "platform/text.h"

namespace hx {

namespace {

// Only backslash and colon count as separators, so "C:\App\x.exe" gives "C:\App\", "C:x.exe" gives
// "C:", and a name with neither gives empty text.
std::u16string FolderOf(const std::u16string& fileName) {
    const std::size_t slash = fileName.find_last_of(u"\\:");
    return slash == std::u16string::npos ? std::u16string() : fileName.substr(0, slash + 1);
}

const std::u16string appPath = FolderOf(ExecutableFileName());

}  // namespace

const std::u16string& AppPath = appPath;

std::u16string StripHTMLTags(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    bool inMarkup = false;
    for (char16_t c : text) {
        // A '>' is never copied, even outside markup, because it only clears the flag: "a>b" gives
        // "ab", and "<a<b>c" gives "c".
        if (c == u'<') inMarkup = true;
        else if (c == u'>') inMarkup = false;
        else if (!inMarkup) out += c;
    }
    return out;
}

std::u16string URLEncode(std::u16string_view text, bool utf8) {
    return PercentEncode(utf8 ? ToUtf8(text) : ToAnsi(text));
}

std::u16string PercentEncode(std::string_view bytes, std::string_view alsoKept) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Example: byte 0xE9 is not kept and becomes "%E9", with the high nibble 0xE as 'E' and
        // the low nibble 9 as '9'.
        if (IsAsciiAlnum(ch) || alsoKept.find(ch) != std::string_view::npos) {
            out += static_cast<char16_t>(b);
        } else {
            out += u'%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::u16string FetchPart(std::u16string& source, std::u16string_view delimiter, bool ignoreCase) {
    std::size_t at = std::u16string::npos;
    // An empty delimiter counts as not found, so all of source is returned.
    if (!delimiter.empty())
        at = ignoreCase ? LowerCase(source).find(LowerCase(delimiter)) : source.find(delimiter);
    std::u16string part;
    if (at == std::u16string::npos) {
        part.swap(source);
    } else {
        part = source.substr(0, at);
        // The delimiter goes too: source "a?b" with "?" returns "a" and leaves "b".
        source.erase(0, at + delimiter.size());
    }
    return part;
}

std::u16string GetTempDirectory() { return TempPath(); }

std::u16string ExtractURLFileName(std::u16string_view path) {
    const std::size_t last = path.find_last_of(u"\\:/");
    return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

std::u16string ZeroPad(std::int32_t value, std::uint8_t width) {
    // Widened first: the smallest 32-bit value has no positive counterpart of the same width.
    const std::int64_t wide = value;
    // Negating the 64-bit copy keeps -2147483648 representable as 2147483648.
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::u16string out;
    if (wide < 0) out += u'-';
    // Width counts digits only, not the sign: ZeroPad(-5, 3) gives "-005".
    if (digits.size() < width) out.append(width - digits.size(), u'0');
    out += Ascii(digits);
    return out;
}

std::u16string Trim(std::u16string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && text[start] <= 32) ++start;
    while (end > start && text[end - 1] <= 32) --end;
    return std::u16string(text.substr(start, end - start));
}

std::u16string ReplaceAll(std::u16string_view source, std::u16string_view oldText, std::u16string_view newText) {
    if (oldText.empty()) return std::u16string(source);
    std::u16string result;
    std::size_t from = 0;
    // Example: ReplaceAll("aaa", "aa", "b") gives "ba".
    for (std::size_t at; (at = source.find(oldText, from)) != std::u16string_view::npos; from = at + oldText.size()) {
        result.append(source.substr(from, at - from));
        result.append(newText);
    }
    result.append(source.substr(from));
    return result;
}

}  // namespace hx
