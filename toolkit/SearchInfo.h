// The look-up functions that the descriptor plug-ins share: the result list lent to Hoardex's
// chooser, the texts written into the item, keywords, HTML character references, downloads and
// the hand-over of a picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "contract/HXPluginDefs.h"

namespace hx {

// The browser identification that every request of a descriptor plug-in sends.
inline constexpr char16_t UserAgent[] =
    u"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US) AppleWebKit/534.16 (KHTML, like Gecko) "
    u"Chrome/10.0.648.204 Safari/534.16";

// Result list of the last search, laid out as Hoardex reads it: a counted array header, then the
// elements; this variable points at the first element and is nil while the list is empty.
extern TDescriptorProductInfo* SearchResults;
std::size_t SearchResultCount();
// Appends an element with its own copies of caption and key, Info nil and Data 0.
void AddSearchResult(std::u16string_view caption, std::u16string_view key);
// Releases every element's texts and empties the list.
void ClearSearchResults();
// Lends the list to Hoardex's chooser; its answer unchanged (-1 when the user cancelled).
std::int32_t ChooseSearchResult();
// Lets the user choose from the list; the chosen element's key, or nothing when the user
// cancelled or the chooser answered an index outside the list.
std::optional<std::u16string> ChooseSearchResultKey();

// Keeps a text that a look-up writes into the item; it stays valid until ReleaseItemTexts,
// which the handler calls when the next look-up starts.
PText KeepItemText(std::u16string text);
void ReleaseItemTexts();

// The words of three or more letters or digits of the title, lower-cased (A to Z only), ", "
// between them.
std::u16string MakeKeywords(std::u16string_view title);
// Decodes the named references the sites use and numeric references ("&#x..;", "&#..;").
std::u16string DecodeHTMLEntities(std::u16string_view text);

// The file name of a picture in the temporary folder: the address's last component cut at "?",
// or a fixed name (keeping a plain extension) when that is no safe file name of its own.
std::u16string PictureFileName(std::u16string_view pictureURL);
// True for a name that stays in its folder and that Windows takes as an ordinary file.
bool IsSafeFileName(std::u16string_view name);

// Writes the body of the address into the file, created first (a file that cannot be created
// makes no request); redirects are failures. Raises the file's or the request's failure.
void DownloadToFile(const std::u16string& url, const std::u16string& fileName);
using TDownloadToFile = void (*)(const std::u16string& url, const std::u16string& fileName);
// Downloads the picture into the temporary folder, hands it to SetPicture for CurrentItem and
// deletes it. Does nothing for an empty address; a failed download raises before SetPicture.
// A plug-in may bring a download of its own.
void HandOverPicture(const std::u16string& pictureURL, TDownloadToFile download = DownloadToFile);

}  // namespace hx
