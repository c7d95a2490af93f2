// The records and callbacks that cross the boundary between Hoardex and a plug-in library.
//
// On 32-bit Windows every field is 32 bits and the layouts are exact (checked below). The 64-bit
// build, which runs the behaviour tests under wine64, keeps the same order with every 32-bit slot
// widened to a pointer-sized one.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define HX_STDCALL __attribute__((stdcall))
#else
#define HX_STDCALL
#endif

namespace hx {

using THostHandle = std::intptr_t;  // Hoardex's own value, passed back unchanged
using TSlot = std::intptr_t;        // a 32-bit field, pointer-sized on 64-bit builds
using PText = const char16_t*;      // NUL-terminated UTF-16

enum TPluginKind : TSlot { pkUnpacker = 1, pkDescriptor = 2 };

struct TPluginInfo {
    PText Name;
    TSlot Kind;
    PText Description;
    void* IconHandle;
    PText Author;
    PText WebSite;
    PText Version;
    PText ReleaseDate;
    TSlot InfoFlag;
    PText ExtraVersion;
};

// Hoardex's item record; only these fields are ours to read or write.
struct TDescriptorItem {
    TSlot Reserved0;
    PText Name;
    TSlot Reserved1[3];
    PText Description;
    PText Keywords;
    PText SourceURL;
    std::uint8_t Changed;
};

struct TDescriptorProductInfo {
    PText Caption;
    PText Info;
    PText Key;
    TSlot Data;
};

// Header of the counted array; the list variable points just past it, at the first element.
struct TCountedArrayHeader {
    TSlot RefCount;
    TSlot Count;
};

using TSearchDescriptionHandler = void(HX_STDCALL*)(TDescriptorItem* item);
using TRegisterDescriptorFunction = TSlot(HX_STDCALL*)(THostHandle host, PText caption,
                                                       TSearchDescriptionHandler handler);
using TSetPicture = void(HX_STDCALL*)(THostHandle host, TDescriptorItem* item, PText fileName);
using TSetDescription = void(HX_STDCALL*)(THostHandle host, TDescriptorItem* item);
// Receives the address of the variable that points at the first element of the result array.
using TChooseItem = std::int32_t(HX_STDCALL*)(THostHandle host, TDescriptorProductInfo** results);

struct TDescriptorFunctions {
    TRegisterDescriptorFunction RegisterDescriptorFunction;
    TSetPicture SetPicture;
    TSetDescription SetDescription;
    TChooseItem ChooseItem;
};

// The unpacker's side: Hoardex's callback table and the handler registered for each mask. The
// unpack context is Hoardex's value, handed back unchanged; a 64-bit argument takes two stack words.
using TUnpackHandler = TSlot(HX_STDCALL*)(TSlot context, PText archiveName, PText destination);
using TRegisterUnpackFunction = TSlot(HX_STDCALL*)(THostHandle host, PText mask, TSlot flag,
                                                   TUnpackHandler handler);
using TReportUnpackError = void(HX_STDCALL*)(TSlot context, std::int32_t code, PText message);
// Hoardex may point the variable at its own text (or at nil) before it returns.
using TAskPassword = void(HX_STDCALL*)(TSlot context, PText* password);
using TReportProgress = void(HX_STDCALL*)(TSlot context, PText text, std::int64_t position,
                                          std::int64_t total);
using TReportVolumeFile = void(HX_STDCALL*)(TSlot context, PText fileName);

struct TUnpackFunctions {
    TRegisterUnpackFunction RegisterUnpackFunction;
    TReportUnpackError ReportUnpackError;
    TAskPassword AskPassword;
    TReportProgress ReportProgress;
    TReportVolumeFile ReportVolumeFile;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TUnpackFunctions) == 20 && offsetof(TUnpackFunctions, AskPassword) == 8 &&
              offsetof(TUnpackFunctions, ReportVolumeFile) == 16);
static_assert(sizeof(TPluginInfo) == 40);
static_assert(offsetof(TPluginInfo, Kind) == 4 && offsetof(TPluginInfo, IconHandle) == 12 &&
              offsetof(TPluginInfo, WebSite) == 20 && offsetof(TPluginInfo, InfoFlag) == 32 &&
              offsetof(TPluginInfo, ExtraVersion) == 36);
static_assert(offsetof(TDescriptorItem, Name) == 4 && offsetof(TDescriptorItem, Description) == 20 &&
              offsetof(TDescriptorItem, Keywords) == 24 && offsetof(TDescriptorItem, SourceURL) == 28 &&
              offsetof(TDescriptorItem, Changed) == 32);
static_assert(sizeof(TDescriptorProductInfo) == 16 && offsetof(TDescriptorProductInfo, Key) == 8 &&
              offsetof(TDescriptorProductInfo, Data) == 12);
static_assert(sizeof(TCountedArrayHeader) == 8 && offsetof(TCountedArrayHeader, Count) == 4);
static_assert(sizeof(TDescriptorFunctions) == 16 && offsetof(TDescriptorFunctions, ChooseItem) == 12);
#endif

}  // namespace hx
