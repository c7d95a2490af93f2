// Settings baked into the build (cmake/HxSettings.cmake) that the environment may override, and
// the environment look-up they use.
#pragma once

#include <string>
#include <string_view>

namespace hx {

// The environment variable HX_<PLUGIN>_<NAME> (upper-case) when it is set, else builtIn.
std::u16string Setting(const char* plugin, const char* name, const char16_t* builtIn);

// The variable's value; false when it is not set.
bool EnvironmentVariable(const std::string& name, std::u16string& value);

}  // namespace hx
