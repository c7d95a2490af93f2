// Files and folders by Windows-style path.
#pragma once

#include <string>

namespace hx {

bool FileExists(const std::u16string& path);       // an existing file, not a folder
bool DirectoryExists(const std::u16string& path);  // an existing folder
bool RemoveFile(const std::u16string& path);       // false when nothing was deleted
// Renames or moves a file; replaces an existing target only when asked.
bool RenameFile(const std::u16string& from, const std::u16string& to, bool replaceExisting);
bool CreateFolder(const std::u16string& path);     // one level; false when it fails or exists
// The temporary folder with its trailing backslash, the whole path whatever its length.
std::u16string TempPath();

}  // namespace hx
