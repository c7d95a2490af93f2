// VellPack: the text, address and file helpers that every deliverable shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hx {

// Drops every "<...>" run of markup; no nesting, and an unclosed "<" drops the rest.
std::u16string StripHTMLTags(std::u16string_view text);
// Percent-encodes every byte but ASCII letters and digits; the bytes are UTF-8 when utf8 is
// true, else the system's ANSI code page (lacked characters become its default character).
std::u16string URLEncode(std::u16string_view text, bool utf8);
// Percent-encodes every byte but ASCII letters, digits and the bytes in alsoKept.
std::u16string PercentEncode(std::string_view bytes, std::string_view alsoKept = {});
// Cuts the text before the first delimiter off source and returns it (source keeps what follows
// the delimiter); without a delimiter returns all of source and empties it.
std::u16string FetchPart(std::u16string& source, std::u16string_view delimiter, bool ignoreCase);
// The Windows temporary folder with its trailing backslash, whatever its length.
std::u16string GetTempDirectory();
// The part after the last "\", ":" or "/".
std::u16string ExtractURLFileName(std::u16string_view path);
// The decimal number with leading zeros up to width digits; a minus sign comes in front.
std::u16string ZeroPad(std::int32_t value, std::uint8_t width);
// Removes the characters with codes 0 to 32 at both ends.
std::u16string Trim(std::u16string_view text);
// Replaces every occurrence of `oldText`, scanning from the left without overlap; the inserted
// text is never scanned again. An empty `oldText` leaves the source as it is.
std::u16string ReplaceAll(std::u16string_view source, std::u16string_view oldText, std::u16string_view newText);

// Folder of the running process's executable with its trailing backslash, set at start-up.
extern const std::u16string& AppPath;

}  // namespace hx
