// Picture addresses from the sites: the file name made of one is always a safe name of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/text.h"
#include "toolkit/SearchInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = hx::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::u16string name = hx::PictureFileName(text);
    if (!hx::IsSafeFileName(name) || name.find_first_of(u"\\/:") != std::u16string::npos) std::abort();
    return 0;
}
