// The further volume files of a split archive: the archive's name with its extension replaced by
// ".z01", ".z02", ... for as long as such files exist.
#pragma once

#include <string>
#include <vector>

namespace hx {

// A name without extension gets the new one appended. Numbers above 99 take as many digits as
// they need.
std::u16string VolumeFileName(const std::u16string& archiveName, int number);
// The existing volume files in ascending order, up to the first number that has no file.
std::vector<std::u16string> FurtherVolumeFiles(const std::u16string& archiveName);

}  // namespace hx
