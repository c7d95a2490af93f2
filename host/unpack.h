// hxhost unpack: drives an unpacker plug-in as Hoardex does for one archive.
#pragma once

#include <string>
#include <vector>

namespace hx::host {

// args: PLUGIN ARCHIVE DEST [--password P | --cancel-password]...; returns the exit code.
int Unpack(const std::vector<std::u16string>& args);

}  // namespace hx::host
