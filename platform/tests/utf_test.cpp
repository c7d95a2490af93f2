/*
 * Checks UTF-8 round trips, and that truncated, overlong and surrogate sequences are replaced or
 * rejected.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace hx {
namespace {

TEST(Utf, RoundTripsAndReplacesMalformed) {
    const std::u16string text = u"a\u00e4\u20ac\U0001F600";
    EXPECT_EQ(ToUtf8(text), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // A lead byte with no following byte yields one replacement.
    EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");
    EXPECT_EQ(FromUtf8("\xC0\x80"), u"\uFFFD\uFFFD");  // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));       // encoded surrogate
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA4"));
}

}  // namespace
}  // namespace hx
