// Reading the movie-database service's XML answers: the matches of a search and the item fields
// of a film's details. Portable, so it runs natively for unit tests and fuzzing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hx::moviqa {

struct TMovieMatch {
    std::u16string Caption;  // "name (year)"
    std::u16string Key;      // the film's id, "-1" when the match names none
};

// What the item receives from a film's details.
struct TMovieDetails {
    std::u16string Name;
    std::u16string Description;
    std::u16string Keywords;
    std::u16string SourceURL;
    std::u16string PictureURL;  // empty when the film has no usable image
};

// The answers arrive as the service sent their bytes; the XML declaration decides how they are
// decoded. A body that no parse can read raises the parser's failure.

// Every child element of "movies", in order; empty for an answer of another kind.
std::vector<TMovieMatch> ReadSearchAnswer(std::string_view answer);
// The film of "movies.movie"; nothing for an answer of another kind.
std::optional<TMovieDetails> ReadMovieDetails(std::string_view answer);

// Request addresses. The id comes from an answer, so it is percent-encoded as one path segment.
std::u16string SearchAddress(std::u16string_view service, std::u16string_view apiKey, std::u16string_view query);
std::u16string DetailAddress(std::u16string_view service, std::u16string_view apiKey, std::u16string_view id);
// UTF-8 bytes outside A-Z, a-z, 0-9 and "-._~" as "%XX".
std::u16string EncodePathSegment(std::u16string_view text);

}  // namespace hx::moviqa
