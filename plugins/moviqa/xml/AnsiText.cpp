/*
 * Converts between UTF-16 text and the system ANSI code page by appending. Text that is all ASCII
 * is only widened or narrowed; anything else goes whole to the platform converter.
 */
#include "plugins/moviqa/xml/AnsiText.h"

#include "platform/text.h"
#include "plugins/moviqa/xml/CodePages.h"

namespace hx {

// Names and most texts are ASCII; they skip the code-page conversion.

void AppendFromAnsi(std::u16string& out, std::string_view bytes) {
    for (unsigned char b : bytes)
        if (b >= 0x80) {
            out += FromAnsi(bytes);
            return;
        }
    AppendAscii(out, bytes);
}

void AppendToAnsi(std::string& out, std::u16string_view text) {
    for (char16_t c : text)
        if (c >= 0x80 || c == 0) {
            // A copy, because the view is read-only.
            std::u16string clean(text);
            for (char16_t& u : clean)
                if (u == 0) u = u'?';
            out += ToAnsi(clean);
            return;
        }
    AppendAscii(out, text);
}

}  // namespace hx
