// The exports every plug-in library has. Each is wrapped so that no C++ exception reaches Hoardex.
#pragma once

#include "contract/HXPluginDefs.h"

extern "C" {
void HX_STDCALL PluginLoad(hx::THostHandle host);
void HX_STDCALL PluginUnLoad();
hx::TPluginInfo* HX_STDCALL PluginGetInfo();
bool HX_STDCALL PluginSetup();
bool HX_STDCALL PluginInitialize();
hx::TSlot HX_STDCALL PluginRegDescriptorFunctions(const hx::TDescriptorFunctions* functions);
}
