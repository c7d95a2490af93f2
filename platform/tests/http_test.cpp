/*
 * Runs HttpGetText and HttpGet against a LocalHttpServer, which answers registered paths with
 * canned responses and records every request it gets. The fixture builds requests with a fixed
 * user agent. FailureStatus turns an expected EHttpError into its status code, and 0 marks a
 * failure that had no HTTP status. The tests cover the headers sent, charset decoding, binary
 * bodies, redirect limits and schemes, body caps, address encoding and refused connections.
 */
#include <gtest/gtest.h>

#include "platform/http.h"
#include "platform/tests/local_http_server.h"

namespace hx {
namespace {

using test::LocalHttpServer;

// gtest builds a new fixture for each test, so each test starts with its own server and an empty
// request log.
class HttpClient : public ::testing::Test {
protected:
    THttpRequest Request(const std::string& path) {
        THttpRequest r;
        r.URL = server.URL(path);
        r.UserAgent = u"TestAgent/1.0 (x)";
        return r;
    }
    // Runs the request and returns the failure's status code; fails the test when none is raised.
    int FailureStatus(const THttpRequest& r) {
        try {
            HttpGetText(r);
        } catch (const EHttpError& e) {
            return e.StatusCode;
        }
        ADD_FAILURE() << "no EHttpError for " << ToUtf8(r.URL);
        // -1 matches no expected status, so the caller's comparison fails as well.
        return -1;
    }
    LocalHttpServer server;
};

TEST_F(HttpClient, SendsTheUserAgentAndTheRefererOnlyWhenGiven) {
    server.On("/page", LocalHttpServer::Answer(200, "Content-Type: text/html\r\n", "hello"));
    EXPECT_EQ(HttpGetText(Request("/page")), u"hello");
    THttpRequest withReferer = Request("/page");
    withReferer.Referer = u"http://example.invalid/from";
    HttpGetText(withReferer);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("User-Agent"), "TestAgent/1.0 (x)");
    EXPECT_EQ(requests[0].Header("Referer"), "<none>");
    EXPECT_EQ(requests[1].Header("Referer"), "http://example.invalid/from");
}

TEST_F(HttpClient, DecodesTextByTheCharsetRule) {
    server.On("/utf8", LocalHttpServer::Answer(200, "Content-Type: text/html; charset=\"UTF-8\"\r\n", "\xC3\xA4"));
    server.On("/bytes", LocalHttpServer::Answer(200, "Content-Type: text/html; charset=iso-8859-1\r\n", "\xC3\xA4\x80"));
    server.On("/none", LocalHttpServer::Answer(200, "", "\xE4"));
    EXPECT_EQ(HttpGetText(Request("/utf8")), u"\u00e4");
    EXPECT_EQ(HttpGetText(Request("/bytes")), u"\u00c3\u00a4\u0080");
    EXPECT_EQ(HttpGetText(Request("/none")), u"\u00e4");
}

TEST_F(HttpClient, WritesBinaryBodiesIntoAStream) {
    std::string body;
    // i*7 cut to a byte runs through all 256 values because 7 is odd, so the body holds NUL and
    // every high byte.
    for (int i = 0; i < 70000; ++i) body += static_cast<char>(i * 7);
    server.On("/pic.jpg", LocalHttpServer::Answer(200, "Content-Type: image/jpeg\r\n", body));
    TMemoryStream out;
    HttpGet(Request("/pic.jpg"), out);
    ASSERT_EQ(out.Size(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()), body.size()), body);
}

TEST_F(HttpClient, NonSuccessStatusesFail) {
    server.On("/gone", LocalHttpServer::Answer(410, "", "gone"));
    server.On("/err", LocalHttpServer::Answer(500, "", "oops"));
    server.On("/notmod", LocalHttpServer::Answer(304, "Location: /page\r\n", ""));
    EXPECT_EQ(FailureStatus(Request("/gone")), 410);
    EXPECT_EQ(FailureStatus(Request("/err")), 500);
    EXPECT_EQ(FailureStatus(Request("/nothing")), 404);
    EXPECT_EQ(FailureStatus(Request("/notmod")), 304);
}

TEST_F(HttpClient, RedirectsFollowOnlyUpToTheLimit) {
    server.On("/r1", LocalHttpServer::Answer(302, "Location: r2\r\n", ""));
    server.On("/r2", LocalHttpServer::Answer(301, "Location: /dir/../end?x=1\r\n", ""));
    server.On("/end?x=1", LocalHttpServer::Answer(200, "", "arrived"));

    THttpRequest r = Request("/r1");
    EXPECT_EQ(FailureStatus(r), 302);  // limit 0: the first redirect is a failure
    EXPECT_EQ(server.Requests().size(), 1u);
    r.MaxRedirects = 1;
    EXPECT_EQ(FailureStatus(r), 301);
    r.MaxRedirects = 2;
    EXPECT_EQ(HttpGetText(r), u"arrived");
    const auto requests = server.Requests();
    // Each attempt restarts at /r1: limit 0 sends 1 request, limit 1 sends 2 and limit 2 sends 3,
    // which makes 6 in all, the last two at /r2 and /end?x=1.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[4].Path, "/r2");
    EXPECT_EQ(requests[5].Path, "/end?x=1");
    EXPECT_EQ(requests[5].Header("User-Agent"), "TestAgent/1.0 (x)");
}

TEST_F(HttpClient, RedirectToAnotherSchemeIsNotRequested) {
    server.On("/r", LocalHttpServer::Answer(302, "Location: file:///C:/windows/win.ini\r\n", ""));
    THttpRequest r = Request("/r");
    r.MaxRedirects = 5;
    // The non-HTTP Location is refused before any further request, so the server saw only the
    // first one.
    EXPECT_EQ(FailureStatus(r), 0);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClient, OnlyHttpAddressesAreRequested) {
    for (const char16_t* url : {u"ftp://127.0.0.1/x", u"file:///C:/windows/win.ini", u"", u"127.0.0.1/x"}) {
        THttpRequest r = Request("/");
        r.URL = url;
        EXPECT_EQ(FailureStatus(r), 0) << ToUtf8(url);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClient, BodiesOverTheCapAndCutShortBodiesFail) {
    server.On("/big", LocalHttpServer::Answer(200, "", std::string(5000, 'x')));
    server.On("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly a part");
    // /cut promises 1000 bytes but closes after 11, and /unsized gives no length, so its cap has
    // to be counted while reading.
    server.On("/unsized", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'y'));
    THttpRequest r = Request("/big");
    // A cap one byte under the 5000-byte body fails and a cap equal to it succeeds, so the limit
    // is inclusive.
    r.MaxBodySize = 4999;
    EXPECT_EQ(FailureStatus(r), 0);
    r.MaxBodySize = 5000;
    EXPECT_EQ(HttpGetText(r).size(), 5000u);
    r = Request("/unsized");  // no length given: the cap is counted while reading
    r.MaxBodySize = 4000;
    EXPECT_EQ(FailureStatus(r), 0);
    EXPECT_EQ(FailureStatus(Request("/cut")), 0);
}

TEST_F(HttpClient, AddressesWithBlanksAndLettersBeyondAsciiAreSentEncoded) {
    // The handler is registered under the encoded form: blanks become %20 and the UTF-8 bytes C3
    // A4 become %C3%A4, in the query as well.
    server.On("/a%20b/%C3%A4.jpg?q=x%20y", LocalHttpServer::Answer(200, "", "pic"));
    EXPECT_EQ(HttpGetText(Request("/a b/\xC3\xA4.jpg?q=x y")), u"pic");
}

TEST_F(HttpClient, RefusedConnectionFails) {
    const test::ReservedPort refusing;  // held through the request, so no other server can take it
    THttpRequest r = Request("/");
    r.URL = refusing.URL("/");
    EXPECT_EQ(FailureStatus(r), 0);
}

}  // namespace
}  // namespace hx
