/*
 * Builds the variable name from plugin and name, so Setting("web", "proxy", ...) reads
 * HX_WEB_PROXY. When that is unset the result is builtIn, or an empty string when builtIn is null.
 */
#include "platform/settings.h"
#include "platform/text.h"


namespace hx {

namespace {
void AppendUpper(std::string& out, const char* text) {
    for (; text && *text; ++text) out += AsciiUpper(*text);
}
}  // namespace

std::u16string Setting(const char* plugin, const char* name, const char16_t* builtIn) {
    std::string variable = "HX_";
    AppendUpper(variable, plugin);
    variable += '_';
    AppendUpper(variable, name);
    std::u16string value;
    if (EnvironmentVariable(variable, value)) return value;
    return builtIn ? builtIn : u"";
}

}  // namespace hx
