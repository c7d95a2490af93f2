// The HTTP client's rules for what the sites send: addresses, redirect targets, content types and
// bodies. The same-origin rule decides whether a Referer carrying the service key may go to
// another host, so it is held to its properties: an address is of its own origin, the relation is
// symmetric, and a change of scheme, host or effective port leaves the origin while the case of
// scheme and host and a written default port do not.
//
// Input: up to four parts split at line feeds: address, second address, content type, body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/text.h"

namespace {

using namespace hx;

// An http or https address in its plainest written form, as the variants are built from it.
struct TAddress {
    std::u16string Scheme, UserInfo, Host, Port, Rest;
    unsigned EffectivePort = 0;

    bool Https() const { return SameIgnoringAsciiCase(Scheme, u"https"); }
    unsigned DefaultPort() const { return Https() ? 443 : 80; }
    std::u16string Text() const {
        return Scheme + u"://" + UserInfo + (UserInfo.empty() ? u"" : u"@") + Host + Port + Rest;
    }
};

bool IsHostChar(char16_t c) { return IsAsciiAlnum(c) || c == u'.' || c == u'-'; }
bool IsIPv6Char(char16_t c) { return IsAsciiDigit(c) || (AsciiLower(c) >= u'a' && AsciiLower(c) <= u'f') || c == u':'; }
bool IsUserChar(char16_t c) { return IsHostChar(c) || c == u'_' || c == u'~' || c == u':'; }

// scheme "://" [user "@"] (name | "[" IPv6 "]") [":" digits] [("/" | "?" | "#") ...], with
// nothing else in the authority; anything else is not taken.
std::optional<TAddress> ParseAddress(std::u16string_view url) {
    TAddress a;
    const std::size_t colon = url.find(u"://");
    if (colon == std::u16string_view::npos) return std::nullopt;
    a.Scheme = url.substr(0, colon);
    if (!SameIgnoringAsciiCase(a.Scheme, u"http") && !a.Https()) return std::nullopt;
    std::u16string_view rest = url.substr(colon + 3);
    const std::size_t end = std::min(rest.find_first_of(u"/?#"), rest.size());
    a.Rest = rest.substr(end);
    std::u16string_view authority = rest.substr(0, end);
    if (const std::size_t at = authority.find(u'@'); at != std::u16string_view::npos) {
        a.UserInfo = authority.substr(0, at);
        if (a.UserInfo.empty()) return std::nullopt;
        for (char16_t c : a.UserInfo)
            if (!IsUserChar(c)) return std::nullopt;
        authority.remove_prefix(at + 1);
    }
    std::size_t hostEnd = 0;
    if (!authority.empty() && authority.front() == u'[') {
        hostEnd = authority.find(u']');
        if (hostEnd == std::u16string_view::npos || hostEnd == 1) return std::nullopt;
        for (char16_t c : authority.substr(1, hostEnd - 1))
            if (!IsIPv6Char(c)) return std::nullopt;
        ++hostEnd;
    } else {
        while (hostEnd < authority.size() && IsHostChar(authority[hostEnd])) ++hostEnd;
        if (hostEnd == 0) return std::nullopt;
    }
    a.Host = authority.substr(0, hostEnd);
    authority.remove_prefix(hostEnd);
    a.EffectivePort = a.DefaultPort();
    if (!authority.empty()) {
        if (authority.front() != u':' || authority.size() > 7) return std::nullopt;
        a.Port = authority;
        if (authority.size() > 1) {
            unsigned port = 0;
            for (char16_t c : authority.substr(1)) {
                if (!IsAsciiDigit(c)) return std::nullopt;
                port = port * 10 + unsigned(c - u'0');
            }
            if (port > 65535) return std::nullopt;
            a.EffectivePort = port;
        }
    }
    return a;
}

std::u16string FlipAsciiCase(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = c == AsciiLower(c) ? AsciiUpper(c) : AsciiLower(c);
    return out;
}

std::u16string PortText(unsigned port) { return u":" + Ascii(std::to_string(port)); }

void Require(bool holds) {
    if (!holds) std::abort();
}

void CheckSameOrigin(std::u16string_view a, std::u16string_view b) {
    Require(IsSameOrigin(a, a));
    Require(IsSameOrigin(a, b) == IsSameOrigin(b, a));
    const std::optional<TAddress> parsed = ParseAddress(a);
    if (!parsed) return;
    const auto same = [&](const TAddress& variant) {
        const bool result = IsSameOrigin(a, variant.Text());
        Require(result == IsSameOrigin(variant.Text(), a));
        return result;
    };

    TAddress v = *parsed;
    v.Scheme = FlipAsciiCase(v.Scheme);
    v.Host = FlipAsciiCase(v.Host);
    Require(same(v));

    v = *parsed;
    v.Scheme = v.Https() ? u"http" : u"https";
    Require(!same(v));

    v = *parsed;
    v.Host = v.Host.front() == u'[' ? u"[1" + v.Host.substr(1) : u"x" + v.Host;
    Require(!same(v));

    v = *parsed;
    v.Port = PortText((v.EffectivePort + 1) % 65536);
    Require(!same(v));

    if (parsed->EffectivePort == parsed->DefaultPort()) {
        v = *parsed;
        v.Port.clear();
        Require(same(v));
        v.Port = PortText(v.DefaultPort());
        Require(same(v));
    }
}

// Byte decoding keeps every byte as the character of the same code; UTF-8 decoding agrees with it
// on ASCII and never yields more characters than there are bytes.
void CheckBody(std::string_view body, std::u16string_view contentType) {
    const std::u16string bytewise = DecodeHttpBody(body, u"text/html");
    Require(bytewise.size() == body.size());
    bool ascii = true;
    for (std::size_t i = 0; i < body.size(); ++i) {
        Require(bytewise[i] == static_cast<unsigned char>(body[i]));
        ascii = ascii && static_cast<unsigned char>(body[i]) < 0x80;
    }
    const std::u16string decoded = DecodeHttpBody(body, contentType);
    if (!IsUtf8Charset(contentType)) {
        Require(decoded == bytewise);
        return;
    }
    Require(decoded.size() <= body.size());
    if (ascii) Require(decoded == bytewise);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[4];
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        parts[i] = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    parts[3] = input;
    const std::u16string address = FromUtf8(parts[0]), other = FromUtf8(parts[1]), contentType = FromUtf8(parts[2]);

    ResolveURL(u"http://127.0.0.1:8080/a/b?q", address);
    const std::u16string resolved = ResolveURL(address, other);
    ResolveURL(address, u"../x");
    IsHttpURL(address);
    CheckSameOrigin(address, other);
    CheckSameOrigin(resolved, address);
    CheckBody(parts[3], contentType);
    return 0;
}
