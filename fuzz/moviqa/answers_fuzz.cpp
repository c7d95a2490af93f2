// The readers of the service's answers over one fuzzed body: as a search answer (the list of
// matches) and as a detail answer (the item's fields with the description). A body that no parse
// can read raises the parser's error, which the look-up lets end it; anything else
// escaping is a finding. The seeds are the fixture service's answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plugins/moviqa/MovieAnswers.h"
#include "plugins/moviqa/xml/VellXMLTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    try {
        hx::moviqa::ReadSearchAnswer(answer);
    } catch (const hx::EParserError&) {
    }
    try {
        hx::moviqa::ReadMovieDetails(answer);
    } catch (const hx::EParserError&) {
    }
    return 0;
}
