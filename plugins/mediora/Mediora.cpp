// The mediora plug-in library: what it is, and the search that its handler runs.
#include "platform/settings.h"
#include "plugins/mediora/Lookup.h"
#include "contract/PluginModule.h"

namespace hx {

const TPluginIdentity PluginIdentity = {
    u"mediora plugin", pkDescriptor, u"mediora movie detailed info import with small picture", u"Vellmoor",
    u"1.0.0.0",        u"2011-08-10", false, u"Search description on mediora",
};

PText PluginWebSite() {
    static const std::u16string site = Setting("mediora", "WebSite", HX_DEFAULT_MEDIORA_WEBSITE);
    return site.c_str();
}

void RunSearch(const std::u16string& query) { mediora::SearchMovie(query); }

}  // namespace hx
