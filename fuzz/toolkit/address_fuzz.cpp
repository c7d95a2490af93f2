// Addresses and content types from the sites: a picture's file name is always a safe name of its
// own, and redirect targets and charsets are read without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/http.h"
#include "platform/text.h"
#include "toolkit/SearchInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = hx::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::u16string name = hx::PictureFileName(text);
    if (!hx::IsSafeFileName(name) || name.find_first_of(u"\\/:") != std::u16string::npos) std::abort();
    hx::ResolveURL(u"http://127.0.0.1:8080/a/b?q", text);
    hx::ResolveURL(text, u"../x");
    hx::IsHttpURL(text);
    hx::IsUtf8Charset(text);
    return 0;
}
