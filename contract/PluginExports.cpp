#include "contract/PluginExports.h"

#include <windows.h>

#include "contract/PluginModule.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace hx {

THostHandle HostHandle = 0;
void* PluginIcon = nullptr;

}  // namespace hx

using namespace hx;

extern "C" {

void HX_STDCALL PluginLoad(THostHandle host) {
    HostHandle = host;
    if (PluginIdentity.HasIcon)
        PluginIcon = LoadIconW(reinterpret_cast<HINSTANCE>(&__ImageBase), L"MAIN_32");
}

void HX_STDCALL PluginUnLoad() {
    // Only the unpacker gives its icon back here; a descriptor plug-in keeps it until unloaded.
    if (PluginIdentity.Kind == pkUnpacker && PluginIcon) {
        DestroyIcon(static_cast<HICON>(PluginIcon));
        PluginIcon = nullptr;
    }
}

// Hoardex never releases the record: each call gives a new one that lives as long as the library.
TPluginInfo* HX_STDCALL PluginGetInfo() {
    try {
        return new TPluginInfo{PluginIdentity.Name,   PluginIdentity.Kind,    PluginIdentity.Description,
                               PluginIcon,            PluginIdentity.Author,  PluginWebSite(),
                               PluginIdentity.Version, PluginIdentity.ReleaseDate, 1,
                               u"0.4.5.0"};
    } catch (...) {
        return nullptr;
    }
}

bool HX_STDCALL PluginSetup() { return true; }

bool HX_STDCALL PluginInitialize() { return true; }

}  // extern "C"
