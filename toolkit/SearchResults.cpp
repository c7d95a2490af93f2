// The module-wide state of a look-up: the result list and the texts written into the item.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>

#include "toolkit/SearchInfo.h"

namespace hx {

TDescriptorProductInfo* SearchResults = nullptr;

namespace {

TCountedArrayHeader* Header() {
    return SearchResults ? reinterpret_cast<TCountedArrayHeader*>(SearchResults) - 1 : nullptr;
}

std::size_t capacity = 0;

PText Copy(std::u16string_view text) {
    auto* copy = new char16_t[text.size() + 1];
    std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    copy[text.size()] = u'\0';
    return copy;
}

// Header and elements in one block, so that the list variable can point into it.
void Reserve(std::size_t count) {
    if (count <= capacity) return;
    const std::size_t wanted = count < 16 ? 16 : count * 2;
    void* block = std::realloc(Header(), sizeof(TCountedArrayHeader) + wanted * sizeof(TDescriptorProductInfo));
    if (!block) throw std::bad_alloc();
    auto* header = static_cast<TCountedArrayHeader*>(block);
    if (!SearchResults) *header = {1, 0};
    SearchResults = reinterpret_cast<TDescriptorProductInfo*>(header + 1);
    capacity = wanted;
}

std::deque<std::u16string> itemTexts;

// The library's shut-down releases the list.
struct ReleaseAtUnload {
    ~ReleaseAtUnload() { ClearSearchResults(); }
} releaseAtUnload;

}  // namespace

std::size_t SearchResultCount() { return SearchResults ? static_cast<std::size_t>(Header()->Count) : 0; }

void AddSearchResult(std::u16string_view caption, std::u16string_view key) {
    const std::size_t count = SearchResultCount();
    Reserve(count + 1);
    SearchResults[count] = {Copy(caption), nullptr, Copy(key), 0};
    Header()->Count = static_cast<TSlot>(count + 1);
}

void ClearSearchResults() {
    for (std::size_t i = 0; i < SearchResultCount(); ++i) {
        delete[] SearchResults[i].Caption;
        delete[] SearchResults[i].Info;
        delete[] SearchResults[i].Key;
    }
    std::free(Header());
    SearchResults = nullptr;
    capacity = 0;
}

PText KeepItemText(std::u16string text) { return itemTexts.emplace_back(std::move(text)).c_str(); }

void ReleaseItemTexts() { itemTexts.clear(); }

}  // namespace hx
