// The look-up functions that call Hoardex or the network.
#include "toolkit/SearchInfo.h"

#include "platform/files.h"
#include "platform/http.h"
#include "platform/stream.h"
#include "contract/PluginModule.h"
#include "toolkit/VellPack.h"

namespace hx {

std::int32_t ChooseSearchResult() { return ChooseItem(HostHandle, &SearchResults); }

std::optional<std::u16string> ChooseSearchResultKey() {
    const std::int32_t choice = ChooseSearchResult();
    if (choice < 0 || static_cast<std::size_t>(choice) >= SearchResultCount()) return std::nullopt;
    return std::u16string(SearchResults[choice].Key);
}

void DownloadToFile(const std::u16string& url, const std::u16string& fileName) {
    TFileStream file(fileName, FileMode::fmCreate);
    THttpRequest request;
    request.URL = url;
    request.UserAgent = UserAgent;
    HttpGet(request, file);
}

void HandOverPicture(const std::u16string& pictureURL, TDownloadToFile download) {
    if (pictureURL.empty()) return;
    std::u16string path = GetTempDirectory();
    // Without a temporary folder the name would land in the root of the current drive.
    if (path.empty()) throw EFCreateError(u"No temporary folder for the picture");
    if (path.back() != u'\\') path += u'\\';
    path += PictureFileName(pictureURL);
    if (FileExists(path)) RemoveFile(path);
    download(pictureURL, path);
    SetPicture(HostHandle, CurrentItem, path.c_str());
    RemoveFile(path);
}

}  // namespace hx
