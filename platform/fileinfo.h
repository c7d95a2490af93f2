// File-system services beyond plain existence tests: sizes, times, attributes, drive types,
// temporary files and copies. Calls that can fail answer the system's error code (0 = success),
// the way the Windows calls report it; the POSIX side maps errno onto the same codes.
#pragma once

#include <cstdint>
#include <string>

namespace hx {

// Size in bytes; 0 for a folder, -1 when the path cannot be queried.
std::int64_t QueryFileSize(const std::u16string& path);

// Sets the last-write time from a DOS date (high 16 bits) and time (low 16 bits) taken as local
// time. A date-time that names no valid moment answers ERROR_INVALID_PARAMETER (87).
std::uint32_t StampFileFromDosTime(const std::u16string& path, std::uint32_t dosDateTime);

// Windows attribute bits; only read-only (0x01) has an effect on POSIX.
std::uint32_t ApplyFileAttributes(const std::u16string& path, std::uint32_t attributes);

class TFileStream;
// Both of the above through a file that is open for writing, so nothing opens it again: the
// last-write time (a DOS date-time of 0 leaves it alone) and the attributes (on POSIX changed
// only where they differ). 0 or the first system error code.
std::uint32_t StampOpenFile(TFileStream& file, std::uint32_t dosDateTime, std::uint32_t attributes);

// Creates one folder level.
std::uint32_t MakeFolder(const std::u16string& path);

// Whether the drive that holds path (made absolute first) is removable.
bool IsOnRemovableDrive(const std::u16string& path);

// A new, empty file in folder named prefix + up to four hex digits + ".TMP"; its full path, or
// the empty text when none can be created.
std::u16string CreateTempFile(const std::u16string& folder, const std::u16string& prefix);

// Copies a file; with failIfExists an existing target makes it fail, otherwise it is replaced.
bool CopyFileTo(const std::u16string& source, const std::u16string& target, bool failIfExists);

// The calling thread's last system error code.
std::uint32_t LastSystemError();

}  // namespace hx
