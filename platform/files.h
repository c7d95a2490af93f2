// Files and folders by Windows-style path.
#pragma once

#include <string>
#include <string_view>

namespace hx {

bool FileExists(const std::u16string& path);       // an existing file, not a folder
bool DirectoryExists(const std::u16string& path);  // an existing folder
bool RemoveFile(const std::u16string& path);       // false when nothing was deleted
// Renames or moves a file; replaces an existing target only when asked.
bool RenameFile(const std::u16string& from, const std::u16string& to, bool replaceExisting);
bool CreateFolder(const std::u16string& path);     // one level; false when it fails or exists
// The temporary folder with its trailing backslash, the whole path whatever its length.
std::u16string TempPath();
// folder\prefix followed by up to four hex digits of number (never none) and ".TMP": the
// pattern of the system's temporary file names.
std::u16string TemporaryFileName(const std::u16string& folder, const std::u16string& prefix, unsigned number);
// A name that Windows opens as a device whatever its extension ("CON", "nul.txt", "COM1 .x").
bool IsDeviceName(std::u16string_view name);

}  // namespace hx
