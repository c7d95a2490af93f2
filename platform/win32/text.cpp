/*
 * Converts text between UTF-16 and the ANSI or OEM code page, and changes letter case, through
 * Windows calls. Each conversion measures first, sizes the output, then fills it. A length that an
 * int cannot hold throws EOSError before any call.
 */
#include "platform/text.h"

#include <windows.h>
#undef IsCharAlphaNumeric  // windows.h's macro would rename ours

#include "platform/exceptions.h"
#include "platform/win32/wide.h"

namespace hx {

namespace {

// Windows takes int lengths; longer texts are not ours to convert in one call.
int Length(std::size_t n) {
    if (n > 0x7FFFFFFF) throw EOSError(u"Text too long to convert", ERROR_INVALID_PARAMETER);
    return static_cast<int>(n);
}

std::u16string FromCodePage(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    // The first call only counts the UTF-16 units needed, and the second fills exactly that many.
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes.size()), nullptr, 0);
    std::u16string out(n, u'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes.size()), Wide(out), n);
    return out;
}

}  // namespace

std::string ToAnsi(std::u16string_view text) {
    if (text.empty()) return {};
    // No best-fit forms: a character that the code page lacks becomes its default character.
    const auto* src = reinterpret_cast<const wchar_t*>(text.data());
    const int len = Length(text.size());
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, src, len, nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, src, len, out.data(), n, nullptr, nullptr);
    return out;
}

std::u16string FromAnsi(std::string_view bytes) { return FromCodePage(CP_ACP, bytes); }

std::u16string FromOem(std::string_view bytes) {
    // The output gets one UTF-16 unit per input byte, so its length equals the input's.
    std::u16string out(bytes.size(), u'\0');
    if (!bytes.empty()) OemToCharBuffW(bytes.data(), Wide(out), static_cast<DWORD>(Length(bytes.size())));
    return out;
}

bool IsCharAlphaNumeric(char16_t c) { return ::IsCharAlphaNumericW(static_cast<wchar_t>(c)) != FALSE; }

std::u16string LowerCase(std::u16string_view text) {
    std::u16string out(text);
    // Only the copy is changed in place; the input view is never written.
    if (!out.empty()) CharLowerBuffW(Wide(out), static_cast<DWORD>(Length(out.size())));
    return out;
}

std::u16string UpperCase(std::u16string_view text) {
    std::u16string out(text);
    if (!out.empty()) CharUpperBuffW(Wide(out), static_cast<DWORD>(Length(out.size())));
    return out;
}

}  // namespace hx
