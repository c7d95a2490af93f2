// The one place where our UTF-16 text meets the Windows API's wchar_t (both 16 bits on Windows).
#pragma once

#include <string>
#include <string_view>

namespace hx {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline wchar_t* Wide(std::u16string& s) { return reinterpret_cast<wchar_t*>(s.data()); }
inline std::u16string FromWide(const wchar_t* s) {
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}
inline std::u16string FromWide(const wchar_t* s, std::size_t n) {
    return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

}  // namespace hx
