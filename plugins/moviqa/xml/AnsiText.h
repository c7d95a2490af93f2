// The system ANSI code page, for tag names and for texts read or written without a code page.
#pragma once

#include <string>
#include <string_view>

namespace hx {

void AppendFromAnsi(std::u16string& out, std::string_view bytes);
// A character that the code page lacks becomes "?"; U+0000 does too, so no NUL is written.
void AppendToAnsi(std::string& out, std::u16string_view text);

inline std::u16string AnsiToText(std::string_view bytes) {
    std::u16string out;
    AppendFromAnsi(out, bytes);
    return out;
}
inline std::string TextToAnsi(std::u16string_view text) {
    std::string out;
    AppendToAnsi(out, text);
    return out;
}

}  // namespace hx
