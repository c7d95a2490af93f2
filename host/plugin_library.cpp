/*
 * Owns one module handle and resolves each export by name at every call, throwing
 * std::runtime_error when an export is missing. Start runs PluginLoad, PluginGetInfo, PluginSetup
 * and PluginInitialize in that order; Unload calls PluginUnLoad, and the destructor frees the
 * module.
 */
#include "host/plugin_library.h"

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace hx::host {

namespace {
using FnLoad = void(HX_STDCALL*)(THostHandle);
using FnVoid = void(HX_STDCALL*)();
using FnInfo = TPluginInfo*(HX_STDCALL*)();
using FnBool = bool(HX_STDCALL*)();
}  // namespace

// The constructor throws instead of keeping a null module, so every other member can assume a
// loaded library.
PluginLibrary::PluginLibrary(const std::u16string& path) : module_(LoadLibraryW(Wide(path))) {
    if (!module_) throw std::runtime_error("cannot load " + ToUtf8(path));
}

PluginLibrary::~PluginLibrary() { FreeLibrary(module_); }

void PluginLibrary::Load() const { Export<FnLoad>("PluginLoad")(kHostHandle); }

// A nil record throws, so callers may dereference the result.
TPluginInfo* PluginLibrary::GetInfo() const {
    TPluginInfo* info = Export<FnInfo>("PluginGetInfo")();
    if (!info) throw std::runtime_error("PluginGetInfo gave no record");
    return info;
}

// The boolean results of setup and initialisation are not checked.
void PluginLibrary::Start() const {
    Load();
    GetInfo();
    Export<FnBool>("PluginSetup")();
    Export<FnBool>("PluginInitialize")();
}

void PluginLibrary::Unload() const { Export<FnVoid>("PluginUnLoad")(); }

}  // namespace hx::host
