// HTTP GET over the system's client: a new session per request, no proxy, redirects followed
// only by our own loop and only as far as the caller allows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace hx {

// A request that did not end with a 2xx answer: a network failure, a refused address, an error
// status, a redirect beyond the limit or a body over the cap. StatusCode is 0 when no answer came.
class EHttpError : public Exception {
public:
    EHttpError(std::u16string message, std::int32_t statusCode)
        : Exception(std::move(message)), StatusCode(statusCode) {}
    std::int32_t StatusCode;
};

struct THttpRequest {
    std::u16string URL;
    std::u16string UserAgent;
    std::u16string Referer;  // no Referer header when empty
    // False: a redirect to another scheme, host or port than URL's goes without the Referer.
    bool RefererToOtherHosts = true;
    // Redirects followed in a row; 0 makes a redirect answer a failure.
    int MaxRedirects = 0;
    std::uint64_t MaxBodySize = 64u << 20;
};

// Writes the body of a 2xx answer into body; raises EHttpError otherwise.
void HttpGet(const THttpRequest& request, TStream& body);
// The body of a 2xx answer as text, decoded by DecodeHttpBody.
std::u16string HttpGetText(const THttpRequest& request);

// Portable rules of the client.

// True when the content type's charset parameter is UTF-8 or UTF8 (any case, quoted or not).
bool IsUtf8Charset(std::u16string_view contentType);
// UTF-8 when the content type says so, otherwise each byte is the character of the same code.
std::u16string DecodeHttpBody(std::string_view bytes, std::u16string_view contentType);
// True for http: and https: addresses (any case), the only ones requested.
bool IsHttpURL(std::u16string_view url);
// The absolute address that a Location value names, relative to the address that answered.
std::u16string ResolveURL(std::u16string_view base, std::u16string_view location);
// Status codes whose Location the redirect loop follows.
bool IsRedirectStatus(int status);
// True when both addresses have the same scheme, host and port (the scheme's own port when none
// is named); scheme and host compared without regard to ASCII case.
bool IsSameOrigin(std::u16string_view a, std::u16string_view b);

}  // namespace hx
