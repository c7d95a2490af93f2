// The moviqa plug-in library: what it is, and the search that its handler runs.
#include "platform/settings.h"
#include "plugins/moviqa/Lookup.h"
#include "contract/PluginModule.h"

namespace hx {

const TPluginIdentity PluginIdentity = {
    u"moviqa plugin", pkDescriptor, u"Get movie description from moviqa", u"Vellmoor",
    u"1.0.0.0",       u"2011-10-18", true, u"Search description on moviqa",
};

PText PluginWebSite() {
    static const std::u16string site = Setting("moviqa", "WebSite", HX_DEFAULT_MOVIQA_WEBSITE);
    return site.c_str();
}

void RunSearch(const std::u16string& query) { moviqa::SearchMovies(query); }

}  // namespace hx
