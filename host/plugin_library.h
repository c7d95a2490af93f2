// A plug-in library loaded as Hoardex loads it, with the values Hoardex passes in.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

#include "contract/HXPluginDefs.h"

namespace hx::host {

// Hoardex's own values; the callbacks check that they come back unchanged.
constexpr THostHandle kHostHandle = 0x48584831;
constexpr TSlot kRegisterResult = 0x5EED;

class PluginLibrary {
public:
    // Loads the library; raises std::runtime_error when it cannot.
    explicit PluginLibrary(const std::u16string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    template <typename Fn>
    Fn Export(const char* name) const {
        auto p = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        if (!p) throw std::runtime_error(std::string("missing export ") + name);
        return p;
    }

    // PluginLoad with the host handle; a plug-in must see it before anything else.
    void Load() const;
    TPluginInfo* GetInfo() const;
    // What Hoardex does before registering: load, read the information, set up, initialise.
    void Start() const;
    void Unload() const;

private:
    HMODULE module_;
};

}  // namespace hx::host
