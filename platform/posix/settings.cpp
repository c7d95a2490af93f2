/*
 * Reads an environment variable on the native build and decodes its bytes as UTF-8.
 */
#include <cstdlib>

#include "platform/settings.h"
#include "platform/text.h"

namespace hx {

bool EnvironmentVariable(const std::string& name, std::u16string& value) {
    const char* v = std::getenv(name.c_str());
    if (!v) return false;
    value = FromUtf8(v);
    return true;
}

}  // namespace hx
