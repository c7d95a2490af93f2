// Reads generated title pages (the main page with its line breaks removed, full of links after the
// runtime) as the plug-in does, beside the reading that found the runtime with its pattern through
// the plug-in's matcher and its default limits ("pattern"); and finds the runtime alone beside the
// pattern through PCRE2 without limits ("unlimited"), on the sizes that can still finish. Rounds
// interleave and the best of each side counts; ratio: how many times faster ours is.
//
//   cinetra_title_page_bench [--quick]    --quick: 10 KB only, one round
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plugins/cinetra/Regex.h"
#include "plugins/cinetra/Runtime.h"
#include "plugins/cinetra/TitlePage.h"
#include "plugins/cinetra/tests/runtime_pattern.h"
#include "plugins/cinetra/tests/title_pages.h"
#include "toolkit/VellPack.h"

using namespace hx;
using namespace hx::cinetra;

namespace {

struct TSize {
    const char* Name;
    std::size_t Chars;
    bool Unlimited;  // the pattern without limits still finishes in seconds
};

// The reading with the runtime pattern: everything else is read as the plug-in reads it (and the
// scan's few microseconds are spent on this side too).
TTitlePage ReadWithPattern(const std::u16string& page) {
    TTitlePage title = ReadTitlePage(page);
    TRegex re;
    re.SetSubject(page);
    re.SetPattern(test::kRuntimePattern);
    title.Runtime = Trim(re.FirstValue());
    return title;
}

bool SameButRuntime(const TTitlePage& a, const TTitlePage& b) {
    return a.Title == b.Title && a.Year == b.Year && a.Genres == b.Genres && a.Rating == b.Rating &&
           a.Summary == b.Summary && a.Stars == b.Stars && a.Picture == b.Picture;
}

double Milliseconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Best times of the two sides, rounds interleaved; each side checks its result inside its timing.
template <class Ours, class Anchor>
bool Compare(int rounds, double& ours, double& anchor, Ours&& runOurs, Anchor&& runAnchor) {
    ours = anchor = 1e30;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!runOurs()) return false;
        ours = std::min(ours, Milliseconds(start));
        start = std::chrono::steady_clock::now();
        if (!runAnchor()) return false;
        anchor = std::min(anchor, Milliseconds(start));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int rounds = quick ? 1 : 5;
    std::vector<TSize> sizes = {{"10 KB", 10'000, true}};
    if (!quick) sizes.insert(sizes.end(), {{"100 KB", 100'000, true}, {"1 MB", 1'000'000, false}});
    test::TRuntimePattern unlimited;

    for (const TSize& size : sizes) {
        const std::u16string page = RemoveLineBreaks(test::LargeTitlePage(test::kHeatTitlePage, size.Chars));
        const TTitlePage expected = ReadTitlePage(page);
        if (expected.Runtime != u"170 min") return std::fprintf(stderr, "%s: runtime not read\n", size.Name), 1;

        // The pattern may lose the runtime at its match limit; everything else must be equal.
        bool lost = false;
        double ours, anchor;
        const bool same = Compare(
            rounds, ours, anchor,
            [&] {
                const TTitlePage title = ReadTitlePage(page);
                return SameButRuntime(title, expected) && title.Runtime == expected.Runtime;
            },
            [&] {
                const TTitlePage title = ReadWithPattern(page);
                lost = title.Runtime.empty();
                return SameButRuntime(title, expected) && (lost || title.Runtime == expected.Runtime);
            });
        if (!same) return std::fprintf(stderr, "%s: the readings differ\n", size.Name), 1;
        std::printf("title page %s%s: ours %.3f ms, pattern %.3f ms, ratio %.0f\n", size.Name,
                    lost ? " (the pattern loses the runtime)" : "", ours, anchor, anchor / ours);

        if (!size.Unlimited) continue;
        const std::u16string value = std::u16string(FindRuntime(page).value_or(u""));
        if (!Compare(
                rounds, ours, anchor, [&] { return std::u16string(FindRuntime(page).value_or(u"")) == value; },
                [&] { return unlimited.Find(page) == value; }))
            return std::fprintf(stderr, "%s: the runtime differs from the pattern's\n", size.Name), 1;
        std::printf("runtime %s: ours %.4f ms, unlimited %.1f ms, ratio %.0f\n", size.Name, ours, anchor,
                    anchor / ours);
    }
    return 0;
}
