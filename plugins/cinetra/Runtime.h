// The runtime on a title page, found by a scan in linear time. It gives what the pattern
//   Runtime:</h4>\s*<time.*">(.*)\s*</time
// gives as group 1 (caseless, "." stopping at any line break, "\s" the ASCII blanks), without the
// backtracking over every `">` after the runtime that made the pattern quadratic and, on pages of
// real size, stopped it at its match limit.
#pragma once

#include <optional>
#include <string_view>

namespace hx::cinetra {

// The untrimmed runtime text (a view into page), or nothing when the pattern does not match.
std::optional<std::u16string_view> FindRuntime(std::u16string_view page);

}  // namespace hx::cinetra
