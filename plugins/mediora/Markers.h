// Reading the media-guide site's markup by fixed markers: plain, case-sensitive searches for the
// first occurrence from the left, no HTML parsing. Every function here runs in time linear in its
// text (the markers being fixed, short texts), however large the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hx::mediora {

// The text between the first start marker and the first end marker after it; empty when either
// is absent or empty. A view into text, which must outlive it.
std::u16string_view TextBetween(std::u16string_view text, std::u16string_view startMarker,
                                std::u16string_view endMarker);
// The text after the first marker; empty when it is absent or empty. A view into text.
std::u16string_view TextAfter(std::u16string_view text, std::u16string_view marker);
// text becomes TextAfter(text, marker).
void CutThrough(std::u16string& text, std::u16string_view marker);
// text keeps itself from the first marker on (the marker included); unchanged without one.
void CutBefore(std::u16string& text, std::u16string_view marker);
// The value after a label: from the label, through the opening marker (when not empty), up to the
// closing marker; markup removed and repaired. Empty when a marker is missing.
std::u16string FieldValue(std::u16string_view text, std::u16string_view label, std::u16string_view openingMarker,
                          std::u16string_view closingMarker);
// Non-overlapping occurrences from the left; 0 for an empty marker.
std::int32_t CountOccurrences(std::u16string_view text, std::u16string_view marker);
// Drops every tab, then every CR LF pair, then trims (codes 0 to 32). A lone CR or LF stays.
std::u16string RemoveLineBreaks(std::u16string_view text);
// The items of an HTML list ("<li>...</li>") as one line: "A, B, C" for the separator ','. The
// first empty item ends the list; each item is read once, up to its own "</li>".
std::u16string ListItems(std::u16string_view text, char16_t separator);
// The rows of an HTML table, each row's cells joined by cellSeparator and followed by rowEnd. A
// row without text ends the table; each row is read once, up to its own "</tr>".
std::u16string TableRowsToText(std::u16string_view text, std::u16string_view rowEnd,
                               std::u16string_view cellSeparator);

// Undoes a UTF-8 page that arrived one character per byte: when every character is at most
// U+00FF and those bytes are valid UTF-8, the characters they encode; otherwise the text itself
// (a Latin-1 page or text that was already decoded keeps its characters).
std::u16string RepairUtf8(std::u16string_view text);

// The body put through a line list: cut at its first NUL, every line break (CR LF, lone CR, lone
// LF) as CR LF, and CR LF after the last line.
std::u16string PageLines(std::u16string_view body);

// Deletes each pair of adjacent blanks: a run of n blanks keeps n mod 2 of them.
std::u16string RemovePairsOfBlanks(std::u16string_view text);

}  // namespace hx::mediora
