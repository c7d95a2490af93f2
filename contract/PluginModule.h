// Module-wide state of a plug-in library and what each plug-in supplies to the common exports.
#pragma once

#include <string>

#include "contract/HXPluginDefs.h"

namespace hx {

// What a plug-in is; each plug-in library defines PluginIdentity once.
struct TPluginIdentity {
    PText Name;
    TPluginKind Kind;
    PText Description;
    PText Author;
    PText Version;
    PText ReleaseDate;
    bool HasIcon;   // resource "MAIN_32" of the library
    PText Caption;  // descriptor plug-ins: the caption registered with the handler
};
extern const TPluginIdentity PluginIdentity;
// The product's web site address (a setting of each plug-in).
PText PluginWebSite();

// Module state, zero until PluginLoad runs.
extern THostHandle HostHandle;
extern void* PluginIcon;

// Descriptor plug-ins: the callbacks kept from Hoardex's table and the item being described.
extern TSetPicture SetPicture;
extern TSetDescription SetDescription;
extern TChooseItem ChooseItem;
extern TDescriptorItem* CurrentItem;

// The registered handler (the search handler frame).
void HX_STDCALL SearchDescriptionHandler(TDescriptorItem* item);
// The plug-in's own search, called by the handler with the encoded query.
void RunSearch(const std::u16string& query);

}  // namespace hx
