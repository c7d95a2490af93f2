// The registered search handler: proposes a title, lets the user edit it and runs the search.
#include "platform/dialogs.h"
#include "toolkit/CleanTitle.h"
#include "contract/PluginModule.h"
#include "toolkit/SearchInfo.h"

namespace hx {

void HX_STDCALL SearchDescriptionHandler(TDescriptorItem* item) {
    // Hoardex must never see an exception: a look-up that fails ends here, quietly.
    try {
        ReleaseItemTexts();  // Hoardex follows none of the previous look-up's texts any more
        std::u16string title = CleanTitle(item->Name ? std::u16string_view(item->Name) : std::u16string_view());
        if (!InputQuery(u"Search description", u"Enter title (only letters, digits and spaces): ", title)) return;
        CurrentItem = item;
        RunSearch(SearchQuery(title));
    } catch (...) {
    }
}

}  // namespace hx
