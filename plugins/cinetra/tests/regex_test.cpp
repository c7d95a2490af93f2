/*
 * Checks TRegex: the options its patterns run with, the skipping of empty matches, how Match,
 * MatchAgain and ForEachMatch walk the subject, what groups give on a match or a failure, the
 * UTF-16 results, and that compile errors and the match limit end as no match.
 */
#include "plugins/cinetra/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hx::cinetra::TRegex;

namespace {

std::vector<std::u16string> AllGroup(TRegex& re, int n) {
    std::vector<std::u16string> found;
    re.ForEachMatch([&] { found.push_back(re.Group(n)); });
    return found;
}

}  // namespace

TEST(Regex, OptionsCaselessMultiLineAnyNewlineNoUcp) {
    struct Case {
        std::u16string pattern, subject;
        bool matches;
    };
    // One case per option: caseless even beyond ASCII, "^" and "$" at any newline including CR LF
    // and U+2028, "." stopping at every line break but not at a tab, and "\w" and "\d" ASCII only.
    const Case cases[] = {
        {u"TITLE", u"<title>", true},
        {u"^b$", u"a\nb\nc", true},
        {u"^b$", u"a\r\nb\r\nc", true},
        {u"^b$", u"a\u2028b\u2029c", true},
        {u"a.b", u"a\nb", false},
        {u"a.b", u"a\rb", false},
        {u"a.b", u"a\u0085b", false},
        {u"a.b", u"a\u2028b", false},
        {u"a.b", u"a\tb", true},
        {u"a\\s+b", u"a\r\n b", true},
        {u"\u00c9t\u00e9", u"\u00e9T\u00c9", true},  // caseless reaches beyond ASCII
        {u"^\\w+$", u"caf\u00e9", false},              // \w stays ASCII
        {u"^\\d$", u"\u0663", false},
    };
    TRegex re;
    for (const Case& c : cases) {
        re.SetPattern(c.pattern);
        re.SetSubject(c.subject);
        EXPECT_EQ(re.Match(), c.matches) << std::string(c.pattern.begin(), c.pattern.end());
    }
}

TEST(Regex, EmptyMatchesAreNeverReported) {
    TRegex re;
    re.SetPattern(u"x*");
    re.SetSubject(u"abc");
    // "x*" can match only the empty string here, and empty matches are skipped, so there is no
    // match at all.
    EXPECT_FALSE(re.Match());
    re.SetPattern(u"a*");
    re.SetSubject(u"bab aa");
    // The empty matches before "b" and before the space are skipped, leaving "a" and "aa".
    EXPECT_EQ(AllGroup(re, 0), (std::vector<std::u16string>{u"a", u"aa"}));
}

TEST(Regex, NextMatchContinuesAfterThePreviousAndListingRestarts) {
    TRegex re;
    re.SetPattern(u"<a>(\\d+)</a>");
    re.SetSubject(u"<a>1</a><a>22</a> <A>333</A>");
    ASSERT_TRUE(re.Match());
    EXPECT_EQ(re.Group(1), u"1");
    ASSERT_TRUE(re.MatchAgain());
    EXPECT_EQ(re.Group(1), u"22");
    // ForEachMatch lists from the start whatever MatchAgain had reached, and "<A>" matches
    // caselessly.
    EXPECT_EQ(AllGroup(re, 1), (std::vector<std::u16string>{u"1", u"22", u"333"}));
    EXPECT_FALSE(re.MatchAgain());
    EXPECT_FALSE(re.MatchAgain());

    // A new subject keeps the pattern; a new pattern keeps the subject.
    re.SetSubject(u"<a>9</a>");
    // After a new subject MatchAgain finds nothing, while FirstValue searches from the start.
    EXPECT_FALSE(re.MatchAgain());
    EXPECT_EQ(re.FirstValue(), u"9");
    re.SetPattern(u"<(a)>");
    EXPECT_EQ(re.FirstValue(), u"a");
}

TEST(Regex, GroupsAndGroupCount) {
    TRegex re;
    re.SetPattern(u"(a)|(b)(c)?");
    re.SetSubject(u"b");
    ASSERT_TRUE(re.Match());
    EXPECT_EQ(re.GroupCount(), 2);  // the highest group that took part
    EXPECT_EQ(re.Group(1), u"");
    EXPECT_EQ(re.Group(2), u"b");
    EXPECT_EQ(re.Group(3), u"");
    EXPECT_EQ(re.Group(0), u"b");

    re.SetPattern(u"x(y)");
    re.SetSubject(u"x");
    EXPECT_FALSE(re.Match());
    EXPECT_EQ(re.GroupCount(), -1);
    EXPECT_EQ(re.Group(0), u"");
    EXPECT_EQ(re.FirstValue(), u"");

    re.SetPattern(u"no groups");
    re.SetSubject(u"no groups");
    // FirstValue gives group 1, so a match without groups gives an empty string.
    EXPECT_EQ(re.FirstValue(), u"");
}

TEST(Regex, GroupsComeBackAsUtf16) {
    TRegex re;
    re.SetPattern(u">(.*?)<");
    re.SetSubject(u"\u00e4>Am\u00e9lie \U0001F3AC\u20ac<");
    EXPECT_EQ(re.FirstValue(), u"Am\u00e9lie \U0001F3AC\u20ac");
    // A lone surrogate cannot travel as UTF-8; it arrives as the replacement character.
    re.SetSubject(std::u16string(u">x") + char16_t(0xD800) + u"<");
    EXPECT_EQ(re.FirstValue(), u"x\uFFFD");
}

TEST(Regex, MatcherErrorsCountAsNoMatch) {
    TRegex re;
    re.SetPattern(u"(unclosed");
    re.SetSubject(u"(unclosed");
    EXPECT_FALSE(re.Match());
    EXPECT_FALSE(re.MatchAgain());

    // Backtracking that runs into the match limit ends as a failed search, not a hang.
    re.SetPattern(u"^(\\w+\\s?)*$");
    re.SetSubject(std::u16string(40, u'a') + u"!");
    EXPECT_FALSE(re.Match());
    // The same pattern still matches a short subject after the limit was reached.
    re.SetSubject(u"aa aa");
    EXPECT_TRUE(re.Match());
}
