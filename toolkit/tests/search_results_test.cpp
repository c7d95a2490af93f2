/*
 * Checks the shared SearchResults list. It is nil when empty, and otherwise a counted array whose
 * header sits just before the first element and which owns copies of its texts. ClearSearchResults
 * empties it. Also checks that texts kept with KeepItemText stay readable until ReleaseItemTexts.
 */
#include <gtest/gtest.h>

#include "toolkit/SearchInfo.h"

namespace hx {
namespace {

// Steps one header back from the first element, where the count and reference count are stored.
const TCountedArrayHeader& HeaderOf(const TDescriptorProductInfo* first) {
    return reinterpret_cast<const TCountedArrayHeader*>(first)[-1];
}

class SearchResultList : public ::testing::Test {
protected:
    // Clears the shared list after each test, so no test sees another's results.
    void TearDown() override { ClearSearchResults(); }
};

TEST_F(SearchResultList, EmptyListIsNil) {
    EXPECT_EQ(SearchResults, nullptr);
    EXPECT_EQ(SearchResultCount(), 0u);
    ClearSearchResults();
    EXPECT_EQ(SearchResults, nullptr);
}

TEST_F(SearchResultList, CountedArrayWithOwnCopies) {
    std::u16string caption = u"Alien (1979)";
    // The caption variable is changed after this call, to show the list holds its own copy.
    AddSearchResult(caption, u"/title/tt0078748/");
    AddSearchResult(u"", u"");
    caption[0] = u'X';  // the list holds copies
    for (int i = 0; i < 40; ++i) AddSearchResult(u"more", u"k");  // grows and moves the block

    ASSERT_NE(SearchResults, nullptr);
    const TCountedArrayHeader& header = HeaderOf(SearchResults);
    EXPECT_EQ(header.Count, 42);
    // The count is 42 after the block has grown, and the two earliest entries must have survived
    // the move.
    EXPECT_EQ(header.RefCount, 1);
    EXPECT_EQ(SearchResultCount(), 42u);
    EXPECT_EQ(std::u16string(SearchResults[0].Caption), u"Alien (1979)");
    EXPECT_EQ(std::u16string(SearchResults[0].Key), u"/title/tt0078748/");
    EXPECT_EQ(SearchResults[0].Info, nullptr);
    EXPECT_EQ(SearchResults[0].Data, 0);
    ASSERT_NE(SearchResults[1].Caption, nullptr);  // an empty text is an allocated empty copy
    EXPECT_EQ(SearchResults[1].Caption[0], u'\0');
    EXPECT_EQ(SearchResults[1].Key[0], u'\0');
    EXPECT_EQ(std::u16string(SearchResults[41].Caption), u"more");
}

TEST_F(SearchResultList, ClearReleasesAndTheNextSearchStartsAfresh) {
    AddSearchResult(u"a", u"1");
    AddSearchResult(u"b", u"2");
    ClearSearchResults();
    EXPECT_EQ(SearchResults, nullptr);
    AddSearchResult(u"c", u"3");
    EXPECT_EQ(HeaderOf(SearchResults).Count, 1);
    EXPECT_EQ(std::u16string(SearchResults[0].Caption), u"c");
}

TEST(ItemTexts, StayValidUntilReleased) {
    std::vector<PText> kept;
    // Lengths cycle from 1 to 7 and letters through the alphabet. Earlier pointers must stay
    // readable while later texts are kept.
    for (int i = 0; i < 100; ++i) kept.push_back(KeepItemText(std::u16string(i % 7 + 1, char16_t(u'a' + i % 26))));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(std::u16string(kept[i]), std::u16string(i % 7 + 1, char16_t(u'a' + i % 26)));
    ReleaseItemTexts();
}

}  // namespace
}  // namespace hx
