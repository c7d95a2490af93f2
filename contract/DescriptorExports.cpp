/*
 * Keeps the picture, description and choose callbacks from Hoardex's table in module globals, then
 * registers SearchDescriptionHandler under the plug-in's caption and hands Hoardex's answer back
 * unchanged.
 */
#include "contract/PluginExports.h"
#include "contract/PluginModule.h"

namespace hx {

TSetPicture SetPicture = nullptr;
TSetDescription SetDescription = nullptr;
TChooseItem ChooseItem = nullptr;
TDescriptorItem* CurrentItem = nullptr;

}  // namespace hx

using namespace hx;

extern "C" TSlot HX_STDCALL PluginRegDescriptorFunctions(const TDescriptorFunctions* functions) {
    SetPicture = functions->SetPicture;
    SetDescription = functions->SetDescription;
    ChooseItem = functions->ChooseItem;
    return functions->RegisterDescriptorFunction(HostHandle, PluginIdentity.Caption, &SearchDescriptionHandler);
}
