#include "plugins/cinetra/Runtime.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "platform/text.h"
#include "plugins/cinetra/tests/runtime_pattern.h"

using hx::cinetra::FindRuntime;
using hx::cinetra::test::TRuntimePattern;

namespace {

std::optional<std::u16string> Scan(std::u16string_view page) {
    const auto found = FindRuntime(page);
    if (!found) return std::nullopt;
    return std::u16string(*found);
}

std::string Show(const std::optional<std::u16string>& value) {
    if (!value) return "no match";
    std::string shown = "[";
    shown += hx::ToUtf8(*value);
    shown += ']';
    return shown;
}

}  // namespace

TEST(Runtime, GroupAsThePatternTakesIt) {
    struct Case {
        std::u16string page;
        std::optional<std::u16string> runtime;
    };
    const Case cases[] = {
        // The group keeps the blanks before "</time"; the reader trims them.
        {u"<h4>Runtime:</h4> \t<TIME datetime=\"PT170M\">170 min </time>", u"170 min "},
        {u"runtime:</H4><time a=\"1\">x\">118 min</time>", u"118 min"},
        {u"Runtime:</h4><time a=\"1\">1</time> and <a href=\"/b\">b</a></time>", u"b</a>"},
        // Blanks may cross a vertical tab to "</time"; the group stops at the line break.
        {u"Runtime:</h4><time a=\"1\">2 h \v </time>", u"2 h "},
        {u"Runtime:</h4><time a=\"1\">2 h\u2028</time>", std::nullopt},
        // A label whose line cannot complete gives way to a later one.
        {u"Runtime:</h4><time>1</time>\u0085Runtime:</h4>\f<time a=\"\">2</time>", u"2"},
        {u"Runtime:</h4> x <time a=\"1\">1</time>", std::nullopt},
        {u"Runtime:</h4><time a=\"1\"></time>", u""},
    };
    TRuntimePattern pattern;
    for (const Case& c : cases) {
        const std::string page = hx::ToUtf8(c.page);
        EXPECT_EQ(Show(Scan(c.page)), Show(c.runtime)) << page;
        EXPECT_EQ(Show(pattern.Find(c.page)), Show(c.runtime)) << page;
    }
}

TEST(Runtime, EqualsThePatternOnGeneratedPages) {
    // Pages mixed from the pattern's pieces, near misses of them, blanks, line breaks of every
    // kind and other text; seeded, so a failure repeats. Line breaks end a match, so they come
    // more rarely than the rest, and the pieces that complete a match come more often.
    const std::u16string_view pieces[] = {
        u"Runtime:</h4>", u"rUNTIME:</H4>", u"Runtime:</h4", u"Runtime:<", u"</h4>",
        u"<time", u"<TiMe", u"<tim", u"</time", u"</time", u"</TIME>", u"</tim",
        u"\">", u"\">", u"\">", u"\"", u">", u"<", u" ", u" ", u"  ", u"\t", u"\u00a0",
        u"x", u"170 min", u"\u00e9", u"\U0001F600", u"R",
    };
    const std::u16string_view lineBreaks[] = {
        u"\v", u"\f", u"\r", u"\n", u"\r\n", u"\u0085", u"\u2028", u"\u2029",
    };
    std::mt19937 random(20240517);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<std::size_t> lineBreak(0, std::size(lineBreaks) - 1);
    std::bernoulli_distribution breaksLine(0.07);
    std::uniform_int_distribution<int> length(0, 28);
    TRuntimePattern pattern;
    int matched = 0;
    constexpr int kPages = 40000;
    for (int i = 0; i < kPages; ++i) {
        std::u16string page;
        // Most pages start like a runtime, so that the later pieces decide.
        if (i % 4 != 0) page = u"Runtime:</h4><time";
        for (int n = length(random); n > 0; --n)
            page += breaksLine(random) ? lineBreaks[lineBreak(random)] : pieces[piece(random)];
        const std::optional<std::u16string> expected = pattern.Find(page);
        matched += expected.has_value();
        ASSERT_EQ(Show(Scan(page)), Show(expected)) << "page " << i << ": " << hx::ToUtf8(page);
    }
    // Both outcomes are well represented.
    EXPECT_GT(matched, kPages / 10);
    EXPECT_LT(matched, kPages * 9 / 10);
}
