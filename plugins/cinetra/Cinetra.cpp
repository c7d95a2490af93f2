// The cinetra plug-in library: what it is, and the search that its handler runs.
#include "platform/settings.h"
#include "plugins/cinetra/Lookup.h"
#include "contract/PluginModule.h"

namespace hx {

const TPluginIdentity PluginIdentity = {
    u"cinetra plugin", pkDescriptor, u"Get movie description from cinetra", u"Vellmoor",
    u"1.0.0.0",        u"2011-10-09", true, u"Search description on cinetra",
};

PText PluginWebSite() {
    static const std::u16string site = Setting("cinetra", "WebSite", HX_DEFAULT_CINETRA_WEBSITE);
    return site.c_str();
}

void RunSearch(const std::u16string& query) { cinetra::SearchTitle(query, u"com"); }

}  // namespace hx
