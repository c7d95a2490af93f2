/*
 * Performs HTTP and HTTPS GET requests through WinHTTP. Fetch runs the redirect loop itself and
 * sends each hop through Exchange. Exchange opens a session, connection and request with redirects
 * turned off, sends an optional Referer and reads the status, content type and location. It
 * streams a 2xx body into the caller's stream under a size limit. Failures throw EHttpError with
 * the step and address, plus the status once known, and HttpGetText collects the body in memory
 * and decodes it.
 */
#include "platform/http.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace hx {

namespace {

// Connect and resolve quickly, allow slow answers; a stalled site ends the request.
constexpr int kResolveTimeout = 15000;
constexpr int kConnectTimeout = 15000;
constexpr int kSendTimeout = 30000;
constexpr int kReceiveTimeout = 30000;

// Owns one WinHTTP handle and closes it once, since it cannot be copied. In Exchange the request,
// connection and session close in the reverse of their declaration order.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET h) : h_(h) {}
    ~InternetHandle() {
        if (h_) WinHttpCloseHandle(h_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    operator HINTERNET() const { return h_; }

private:
    HINTERNET h_;
};

[[noreturn]] void Fail(const std::u16string& what, const std::u16string& url, std::int32_t status = 0) {
    throw EHttpError(what + u": " + url, status);
}

[[noreturn]] void FailSystem(const char16_t* step, const std::u16string& url) {
    // The error code is read first, before the message is built.
    const DWORD error = GetLastError();
    Fail(step + (u" failed (system error " + Ascii(std::to_string(error)) + u")"), url);
}

// Passes a non-null handle through and throws on null, so each handle is created and checked in
// one expression.
HINTERNET Check(HINTERNET h, const char16_t* step, const std::u16string& url) {
    if (!h) FailSystem(step, url);
    return h;
}

// A response header as text; empty when the answer has none.
std::u16string QueryText(HINTERNET request, DWORD info) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    // The first call only measures. A present header fails with ERROR_INSUFFICIENT_BUFFER and sets
    // size in bytes, and any other result means no header.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    std::u16string value(size / sizeof(wchar_t), u'\0');
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, Wide(value), &size, WINHTTP_NO_HEADER_INDEX))
        return {};
    // On success size becomes the bytes written without the terminator, so the string is cut to
    // the header text.
    value.resize(size / sizeof(wchar_t));
    return value;
}

struct TAnswer {
    std::int32_t Status = 0;
    std::u16string ContentType;
    std::u16string Location;
};

void ReadBody(HINTERNET request, const THttpRequest& params, const std::u16string& url, TStream& body) {
    const std::u16string length = QueryText(request, WINHTTP_QUERY_CONTENT_LENGTH);
    const std::uint64_t expected = length.empty() ? 0 : std::strtoull(ToUtf8(length).c_str(), nullptr, 10);
    // The declared length is checked before reading and the running total after each chunk, so an
    // oversized body is refused whether or not it announces its size.
    if (expected > params.MaxBodySize) Fail(u"Answer larger than allowed", url);
    char buffer[16384];
    std::uint64_t total = 0;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) FailSystem(u"Reading the answer", url);
        if (available == 0) break;
        DWORD read = 0;
        if (!WinHttpReadData(request, buffer, std::min<DWORD>(available, sizeof buffer), &read))
            FailSystem(u"Reading the answer", url);
        if (read == 0) break;
        total += read;
        if (total > params.MaxBodySize) Fail(u"Answer larger than allowed", url);
        body.WriteBuffer(buffer, read);
    }
    // A connection that closes early may end the data without an error.
    if (!length.empty() && total < expected) Fail(u"Answer cut short", url);
}

// One request, no redirects followed; the body of a 2xx answer goes into body.
TAnswer Exchange(const THttpRequest& params, const std::u16string& url, const std::u16string& referer, TStream& body) {
    // The fragment is cut off before the address is split, so it is never sent.
    std::u16string target = url.substr(0, url.find(u'#'));
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Lengths of -1 with null pointers make WinHttpCrackUrl point the parts into target, so they
    // are copied out while target still exists.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(Wide(target), static_cast<DWORD>(target.size()), 0, &parts)) FailSystem(u"Reading the address", url);
    const std::u16string host = FromWide(parts.lpszHostName, parts.dwHostNameLength);
    std::u16string path = FromWide(parts.lpszUrlPath, parts.dwUrlPathLength) +
                          FromWide(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty() || path.front() != u'/') path.insert(0, 1, u'/');

    InternetHandle session(Check(WinHttpOpen(Wide(params.UserAgent), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                             WINHTTP_NO_PROXY_BYPASS, 0),
                                 u"Opening the session", url));
    // The limits are milliseconds: 15 seconds to resolve and to connect, and 30 to send and to
    // receive.
    WinHttpSetTimeouts(session, kResolveTimeout, kConnectTimeout, kSendTimeout, kReceiveTimeout);
    InternetHandle connection(Check(WinHttpConnect(session, Wide(host), parts.nPort, 0), u"Connecting", url));
    const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    InternetHandle request(Check(WinHttpOpenRequest(connection, L"GET", Wide(path), nullptr, WINHTTP_NO_REFERER,
                                                    WINHTTP_DEFAULT_ACCEPT_TYPES, flags),
                                 u"Opening the request", url));
    // With WinHTTP never following redirects, Fetch checks the scheme and the Referer rule on
    // every new address.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (!WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy))
        FailSystem(u"Turning off redirects", url);

    std::u16string headers;
    if (!referer.empty()) headers = u"Referer: " + referer + u"\r\n";
    if (!WinHttpSendRequest(request, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : Wide(headers),
                            headers.empty() ? 0 : static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        FailSystem(u"Sending the request", url);
    if (!WinHttpReceiveResponse(request, nullptr)) FailSystem(u"Receiving the answer", url);

    TAnswer answer;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX))
        FailSystem(u"Reading the status", url);
    answer.Status = static_cast<std::int32_t>(status);
    answer.ContentType = QueryText(request, WINHTTP_QUERY_CONTENT_TYPE);
    answer.Location = QueryText(request, WINHTTP_QUERY_LOCATION);
    // Only a 2xx answer has its body read, so redirect and error bodies never reach the caller's
    // stream.
    if (answer.Status >= 200 && answer.Status < 300) ReadBody(request, params, url, body);
    return answer;
}

// Runs the redirect loop; returns the content type of the 2xx answer.
std::u16string Fetch(const THttpRequest& params, TStream& body) {
    std::u16string url = params.URL;
    // redirects counts the hops already followed. With MaxRedirects 2 the first two redirects are
    // followed and the third fails.
    for (int redirects = 0;; ++redirects) {
        if (!IsHttpURL(url)) Fail(u"Not an http or https address", url);
        // The Referer is compared with the first address, params.URL, not with the current hop.
        const bool sendReferer = params.RefererToOtherHosts || IsSameOrigin(url, params.URL);
        const TAnswer answer = Exchange(params, url, sendReferer ? params.Referer : std::u16string(), body);
        if (answer.Status >= 200 && answer.Status < 300) return answer.ContentType;
        if (!IsRedirectStatus(answer.Status) || answer.Location.empty())
            Fail(u"HTTP status " + Ascii(std::to_string(answer.Status)), url, answer.Status);
        if (redirects >= params.MaxRedirects) Fail(u"Redirect not followed", url, answer.Status);
        // The next address is the Location resolved against the address that gave it.
        url = ResolveURL(url, answer.Location);
    }
}

}  // namespace

void HttpGet(const THttpRequest& request, TStream& body) { Fetch(request, body); }

std::u16string HttpGetText(const THttpRequest& request) {
    TMemoryStream body;
    const std::u16string contentType = Fetch(request, body);
    const auto* bytes = reinterpret_cast<const char*>(body.Memory());
    return DecodeHttpBody(std::string_view(bytes, body.Bytes().size()), contentType);
}

}  // namespace hx
