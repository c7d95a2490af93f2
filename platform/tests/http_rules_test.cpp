/*
 * Table tests for the pure HTTP helpers: charset detection and body decoding, the http/https
 * address check, resolving redirect targets against a base address, and same-origin comparison.
 * Each failing case prints its input.
 */
#include <gtest/gtest.h>

#include "platform/http.h"
#include "platform/text.h"

namespace hx {
namespace {

TEST(HttpCharset, Utf8OnlyWhenTheCharsetSaysSo) {
    struct Case {
        std::u16string contentType;
        bool utf8;
    };
    // A match needs a charset parameter whose value is utf-8 or utf8, ignoring case, surrounding
    // blanks and quotes. Near names such as xcharset or utf-8x do not match, and neither does a
    // media type that merely mentions utf-8.
    const Case cases[] = {
        {u"text/html; charset=UTF-8", true},
        {u"text/html;charset=utf-8", true},
        {u"text/html; charset=\"UTF8\"", true},
        {u"text/html; Charset = 'utf-8' ", true},
        {u"text/xml; q=1; charset=uTf8;", true},
        {u"text/html", false},
        {u"", false},
        {u"text/html; charset=ISO-8859-1", false},
        {u"text/html; charset=utf-16", false},
        {u"text/html; charset=utf-8x", false},
        {u"text/html; xcharset=utf-8", false},
        {u"text/utf-8", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUtf8Charset(c.contentType), c.utf8) << ToUtf8(c.contentType);
}

TEST(HttpCharset, DecodesTheBody) {
    EXPECT_EQ(DecodeHttpBody("\xC3\xA4 \xE2\x82\xAC", u"text/html; charset=utf-8"), u"\u00e4 \u20ac");
    // One character per byte otherwise, even for what looks like UTF-8 or the 0x80-0x9F block.
    EXPECT_EQ(DecodeHttpBody("\xC3\xA4\x80", u"text/html; charset=windows-1252"), u"\u00c3\u00a4\u0080");
    // A NUL byte survives decoding, so bodies are handled by their length and not as C strings.
    EXPECT_EQ(DecodeHttpBody(std::string("a\0b", 3), u""), std::u16string(u"a\0b", 3));
}

TEST(HttpAddress, OnlyHttpAndHttps) {
    EXPECT_TRUE(IsHttpURL(u"http://127.0.0.1/x"));
    EXPECT_TRUE(IsHttpURL(u"HTTPS://host"));
    EXPECT_FALSE(IsHttpURL(u"ftp://host/file"));
    EXPECT_FALSE(IsHttpURL(u"file:///C:/x"));
    EXPECT_FALSE(IsHttpURL(u"http:relative"));
    EXPECT_FALSE(IsHttpURL(u"/just/a/path"));
    EXPECT_FALSE(IsHttpURL(u""));
}

TEST(HttpAddress, ResolvesRedirectTargets) {
    const std::u16string base = u"http://h:8080/a/b/c?q=1#f";
    struct Case {
        std::u16string location;
        std::u16string resolved;
    };
    // An absolute location replaces the base and // keeps only the scheme. A / path keeps host and
    // port, and a relative path replaces the last segment c. Any .. above the root stops at the
    // root, and an empty location drops only the fragment.
    const Case cases[] = {
        {u"https://other/x", u"https://other/x"},
        {u"//other/x", u"http://other/x"},
        {u"/root", u"http://h:8080/root"},
        {u"d", u"http://h:8080/a/b/d"},
        {u"../d?x=2", u"http://h:8080/a/d?x=2"},
        {u"../../../../d", u"http://h:8080/d"},
        {u"./", u"http://h:8080/a/b/"},
        {u"?z", u"http://h:8080/a/b/c?z"},
        {u"", u"http://h:8080/a/b/c?q=1"},
        {u"  e  ", u"http://h:8080/a/b/e"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveURL(base, c.location), c.resolved) << ToUtf8(c.location);
    EXPECT_EQ(ResolveURL(u"http://h", u"x"), u"http://h/x");
    EXPECT_EQ(ResolveURL(u"http://h?q", u"/p/../y"), u"http://h/y");
    EXPECT_EQ(ResolveURL(u"", u"x"), u"/x");  // no base address: nothing to stand on, no fault
}

TEST(HttpAddress, SameOriginIsSchemeHostAndPort) {
    const std::u16string service = u"http://Service.example:80/2.1/a?k=1";
    struct Case {
        std::u16string url;
        bool same;
    };
    // Case in the scheme and host is ignored, a missing port equals the scheme's default 80, and
    // user info is not part of the origin. A host that only appears in the query, or as the start
    // of a longer name, does not match.
    const Case cases[] = {
        {u"HTTP://service.EXAMPLE/other#x", true},  // the scheme's own port, case aside
        {u"http://user@service.example:80/", true},
        {u"http://service.example:0080/", true},  // the port's value counts, not its digits
        {u"http://service.example:0/", false},
        {u"https://service.example/", false},
        {u"http://service.example:8080/", false},
        {u"http://evil.example/?service.example:80", false},
        {u"http://service.example.evil/", false},
        {u"http://[::1]:80/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSameOrigin(service, c.url), c.same) << ToUtf8(c.url);
    // Bracketed IPv6 hosts compare the same way, and https port 0443 equals its default 443.
    EXPECT_TRUE(IsSameOrigin(u"http://[::1]:81/a", u"http://[::1]:81/b"));
    EXPECT_TRUE(IsSameOrigin(u"https://[::1]:0443/a", u"https://[::1]/b"));
}

}  // namespace
}  // namespace hx
