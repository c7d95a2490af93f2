#include "plugins/moviqa/xml/AnsiText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "plugins/moviqa/xml/CodePages.h"
#endif

namespace hx {

namespace {

bool IsAscii(std::string_view bytes) {
    for (unsigned char b : bytes)
        if (b >= 0x80) return false;
    return true;
}

bool IsAsciiWithoutNul(std::u16string_view text) {
    for (char16_t c : text)
        if (c >= 0x80 || c == 0) return false;
    return true;
}

}  // namespace

#ifdef _WIN32

void AppendFromAnsi(std::u16string& out, std::string_view bytes) {
    if (IsAscii(bytes)) {
        out.append(bytes.begin(), bytes.end());
        return;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    const std::size_t start = out.size();
    out.resize(start + n);
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data() + start), n);
}

void AppendToAnsi(std::string& out, std::u16string_view text) {
    if (IsAsciiWithoutNul(text)) {
        out.append(text.begin(), text.end());
        return;
    }
    std::u16string clean(text);
    for (char16_t& c : clean)
        if (c == 0) c = u'?';
    const auto* wide = reinterpret_cast<const wchar_t*>(clean.data());
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(clean.size()), nullptr, 0, nullptr, nullptr);
    const std::size_t start = out.size();
    out.resize(start + n);
    WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(clean.size()), out.data() + start, n, nullptr, nullptr);
}

#else

// The native build stands for a Western system: Windows-1252, whose five gaps Windows reads as
// the C1 controls of the same number.
constexpr std::uint8_t AnsiCode = 19;

void AppendFromAnsi(std::u16string& out, std::string_view bytes) {
    if (IsAscii(bytes)) {
        out.append(bytes.begin(), bytes.end());
        return;
    }
    const char16_t* table = StoredCodePageTables[AnsiCode];
    for (unsigned char b : bytes) out += b != 0 && table[b] == 0 ? char16_t(b) : table[b];
}

void AppendToAnsi(std::string& out, std::u16string_view text) {
    if (IsAsciiWithoutNul(text)) {
        out.append(text.begin(), text.end());
        return;
    }
    const char16_t* table = StoredCodePageTables[AnsiCode];
    for (char16_t c : text) {
        char b = '?';
        for (int i = 1; i < 256; ++i)
            if (table[i] == c || (table[i] == 0 && c == i)) {
                b = static_cast<char>(i);
                break;
            }
        out += b;
    }
}

#endif

}  // namespace hx
