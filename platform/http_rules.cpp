// The parts of the HTTP client that need no network: charset rule, address checks and the
// resolution of redirect targets.
#include <algorithm>
#include <vector>

#include "platform/http.h"
#include "platform/text.h"

namespace hx {

namespace {

// Strips spaces and tabs at both ends only; blanks inside are kept.
std::u16string_view TrimBlanks(std::u16string_view s) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Quotes of either kind are stripped after the blanks and then blanks again, so ' "UTF-8" ' gives
// UTF-8.
std::u16string_view TrimBlanksAndQuotes(std::u16string_view s) {
    s = TrimBlanks(s);
    while (!s.empty() && (s.front() == u'"' || s.front() == u'\'')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u'"' || s.back() == u'\'')) s.remove_suffix(1);
    return TrimBlanks(s);
}

// The scheme's length when the text starts with "scheme:", else 0.
std::size_t SchemeLength(std::u16string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char16_t c = url[i];
        if (c == u':') return i;
        const bool letter = IsAsciiLetter(c);
        const bool other = IsAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other)) return 0;
    }
    return 0;
}

// Removes "." and ".." segments of an absolute path.
std::u16string RemoveDotSegments(std::u16string_view path) {
    // The first character is taken to be the leading slash and skipped. Each segment up to the
    // next slash is kept, dropped (".") or removes the last kept one (".."), never rising above
    // the root: "/a/b/../c" gives "/a/c".
    std::vector<std::u16string_view> segments;
    std::size_t start = 1;
    bool trailingSlash = false;
    // Running up to and including the end visits the empty segment after a final slash; keeping it
    // writes that slash back, so "/a/" stays "/a/".
    while (start <= path.size()) {
        std::size_t end = path.find(u'/', start);
        if (end == std::u16string_view::npos) end = path.size();
        const std::u16string_view seg = path.substr(start, end - start);
        const bool last = end == path.size();
        if (seg == u".") {
            trailingSlash = last;
        } else if (seg == u"..") {
            if (!segments.empty()) segments.pop_back();
            // A final "." or ".." means a folder, so "/a/b/.." gives "/a/" with its slash.
            trailingSlash = last;
        } else {
            segments.push_back(seg);
            trailingSlash = false;
        }
        start = end + 1;
    }
    std::u16string out;
    for (const auto& seg : segments) {
        out += u'/';
        out += seg;
    }
    // Everything removed, as in "/..", still leaves the root "/".
    if (trailingSlash || out.empty()) out += u'/';
    return out;
}

struct SplitURL {
    std::u16string_view Prefix;  // scheme://authority
    std::u16string_view Path;    // from the first "/" up to the query
    std::u16string_view Query;   // from "?" on, without a fragment
};

SplitURL Split(std::u16string_view url) {
    url = url.substr(0, url.find(u'#'));
    const std::size_t scheme = SchemeLength(url);
    std::size_t pathStart = scheme == 0 ? 0 : scheme + 1;
    if (url.substr(pathStart, 2) == u"//") pathStart = url.find_first_of(u"/?", pathStart + 2);
    if (pathStart == std::u16string_view::npos) pathStart = url.size();
    std::size_t queryStart = url.find(u'?', pathStart);
    if (queryStart == std::u16string_view::npos) queryStart = url.size();
    return {url.substr(0, pathStart), url.substr(pathStart, queryStart - pathStart), url.substr(queryStart)};
}

std::u16string Join(std::u16string_view prefix, std::u16string_view path, std::u16string_view query) {
    std::u16string out(prefix);
    out += RemoveDotSegments(path.empty() ? u"/" : path);
    out += query;
    return out;
}

}  // namespace

// Each ';'-separated parameter after the media type is looked at, and the first one named charset
// decides, even if a later one differs: "text/html; charset=\"UTF-8\"" is true.
bool IsUtf8Charset(std::u16string_view contentType) {
    std::size_t pos = contentType.find(u';');
    while (pos != std::u16string_view::npos) {
        const std::size_t next = contentType.find(u';', pos + 1);
        // On the last parameter next is npos, which as a length takes the rest of the text.
        const std::u16string_view param = contentType.substr(pos + 1, next == std::u16string_view::npos ? next : next - pos - 1);
        const std::size_t eq = param.find(u'=');
        if (eq != std::u16string_view::npos && SameIgnoringAsciiCase(TrimBlanks(param.substr(0, eq)), u"charset")) {
            const std::u16string_view value = TrimBlanksAndQuotes(param.substr(eq + 1));
            return SameIgnoringAsciiCase(value, u"utf-8") || SameIgnoringAsciiCase(value, u"utf8");
        }
        pos = next;
    }
    return false;
}

std::u16string DecodeHttpBody(std::string_view bytes, std::u16string_view contentType) {
    if (IsUtf8Charset(contentType)) return FromUtf8(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    // Each byte becomes the code point of the same value, so 0xE9 becomes U+00E9.
    for (char b : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(b));
    return out;
}

bool IsHttpURL(std::u16string_view url) {
    const std::size_t scheme = SchemeLength(url);
    const std::u16string_view name = url.substr(0, scheme);
    // "//" must follow the colon, so "http:foo" is refused.
    return scheme > 0 && (SameIgnoringAsciiCase(name, u"http") || SameIgnoringAsciiCase(name, u"https")) &&
           url.substr(scheme + 1, 2) == u"//";
}

std::u16string ResolveURL(std::u16string_view base, std::u16string_view location) {
    location = TrimBlanks(location);
    // A location with a scheme of its own is used as it stands; one starting with "//" keeps only
    // the base's scheme and colon.
    if (SchemeLength(location) > 0) return std::u16string(location);
    if (location.substr(0, 2) == u"//")
        return std::u16string(base.substr(0, SchemeLength(base) + 1)) + std::u16string(location);
    const SplitURL b = Split(base);
    location = location.substr(0, location.find(u'#'));
    const std::size_t q = std::min(location.find(u'?'), location.size());
    const std::u16string_view path = location.substr(0, q);
    const std::u16string_view query = location.substr(q);
    // With no path the base path stays, and so does the base query unless the location brings its
    // own: a bare "?x" replaces it.
    if (path.empty()) return Join(b.Prefix, b.Path, query.empty() ? b.Query : query);
    if (path.front() == u'/') return Join(b.Prefix, path, query);
    // A relative path replaces whatever follows the base path's last '/': base "/a/b" with "c"
    // gives "/a/c", and a base with no path gives "/c".
    std::u16string merged(b.Path.substr(0, b.Path.rfind(u'/') + 1));
    if (merged.empty()) merged = u"/";
    merged += path;
    return Join(b.Prefix, merged, query);
}

bool IsSameOrigin(std::u16string_view a, std::u16string_view b) {
    struct TOrigin {
        std::u16string Scheme, Host, Port;
    };
    const auto origin = [](std::u16string_view url) {
        const std::size_t scheme = SchemeLength(url);
        TOrigin o{AsciiLowerCase(url.substr(0, scheme)), {}, {}};
        // The authority is taken from Split's prefix after the scheme's colon.
        std::u16string_view authority = Split(url).Prefix.substr(scheme == 0 ? 0 : scheme + 1);
        if (authority.substr(0, 2) == u"//") authority.remove_prefix(2);
        // User information up to the last '@' is no part of the origin.
        if (const std::size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) authority.remove_prefix(at + 1);
        // A colon after the last "]" separates the port (an IPv6 host holds colons of its own).
        const std::size_t bracket = authority.rfind(u']');
        const std::size_t colon = authority.rfind(u':');
        if (colon != std::u16string_view::npos && (bracket == std::u16string_view::npos || colon > bracket)) {
            std::u16string_view port = authority.substr(colon + 1);
            // The port is a number: "080" is port 80.
            while (port.size() > 1 && port[0] == u'0' && IsAsciiDigit(port[1])) port.remove_prefix(1);
            o.Port = port;
            authority = authority.substr(0, colon);
        }
        o.Host = AsciiLowerCase(authority);
        if (o.Port.empty()) o.Port = o.Scheme == u"https" ? u"443" : o.Scheme == u"http" ? u"80" : u"";
        return o;
    };
    const TOrigin x = origin(a), y = origin(b);
    return x.Scheme == y.Scheme && x.Host == y.Host && x.Port == y.Port;
}

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace hx
