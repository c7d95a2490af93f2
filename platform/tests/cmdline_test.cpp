#include <gtest/gtest.h>

#include "platform/cmdline.h"

namespace hx {
namespace {

using Args = std::vector<std::u16string>;

TEST(SplitCommandLine, QuotesGroupBackslashesStayBlanksSeparate) {
    struct Case {
        std::u16string line;
        Args args;
    } cases[] = {
        {u"HXUpdater.exe \"C:\\Program Files\\Hoardex\\\"", {u"HXUpdater.exe", u"C:\\Program Files\\Hoardex\\"}},
        {u"\"C:\\a b\\x.exe\" one  two\tthree", {u"C:\\a b\\x.exe", u"one", u"two", u"three"}},
        {u"x a\"b c\"d", {u"x", u"ab cd"}},              // quotes inside an argument only group
        {u"x \"C:\\dir\\\\\" next", {u"x", u"C:\\dir\\\\", u"next"}},
        {u"x \"\" \"\"y", {u"x", u"y"}},                  // empty quote pairs make no argument
        {u"x \"open end", {u"x", u"open end"}},          // an unclosed quote runs to the end
        {u"x\x01y\x1Fz", {u"x", u"y", u"z"}},             // control characters are blanks too
        {std::u16string(u"x a\0b", 5), {u"x", u"a"}},     // the text ends at a NUL
        {u"   ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << std::string(c.line.begin(), c.line.end());
    }
}

}  // namespace
}  // namespace hx
