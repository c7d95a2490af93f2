// Character references: named ones (the Latin-1 set of HTML and a few more), the references of
// XML, numeric ones, and our own "&br;" for a line break.
#pragma once

#include <string>
#include <string_view>

namespace hx {

struct TEntityName {
    const char* Name;
    char16_t Code;
};
constexpr int EntityNameCount = 98;
extern const TEntityName EntityNames[EntityNameCount];

// Named references, found without regard to case, become the lower-case form of their character.
std::u16string DecodeNamedEntities(std::u16string_view text);
// The references of XML, "&br;", "&nbsp;" and numeric references.
std::u16string UnescapeXMLText(std::u16string_view text);
// The inverse for writing; blanks at the ends survive as "&#32;".
std::u16string EscapeXMLText(std::u16string_view text);

}  // namespace hx
