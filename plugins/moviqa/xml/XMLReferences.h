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

// Named references: spelled exactly as a row, the row's character; spelled otherwise but for
// case, the lower-case form of that character.
std::u16string DecodeNamedEntities(std::u16string_view text);
// The same, written over the text itself: no reference is shorter than what it stands for.
void DecodeNamedEntitiesInPlace(std::u16string& text);
// The references of XML, "&br;", "&nbsp;" and numeric references.
std::u16string UnescapeXMLText(std::u16string_view text);
// The same over the text from the given index on, written over the text itself.
void UnescapeXMLTextInPlace(std::u16string& text, std::size_t from = 0);
// The inverse for writing; blanks at the ends survive as "&#32;".
std::u16string EscapeXMLText(std::u16string_view text);

}  // namespace hx
