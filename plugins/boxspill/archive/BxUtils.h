// Small routines the whole archive reader shares: Windows-style path handling, the wildcard
// match that selects entries, folders, temporary files, file times and attributes, progress
// percentages and the per-archive lock. Paths use "\" and drive letters on every build.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "plugins/boxspill/archive/BxCrc32.h"

namespace hx {

class TFileStream;

enum class TBxPathKind : std::uint8_t { pkName, pkRelative, pkAbsolute };

TBxPathKind BxPathKind(const std::u16string& path);
void BxSlashesToBackslashes(std::u16string& path);
// "" stays ""; a text ending in NUL, ":" or "\" is unchanged; anything else gets a "\".
std::u16string BxWithTrailingBackslash(const std::u16string& path);
// The length of the text before the n-th "\"; the whole length when there are fewer.
int BxBackslashPrefixLength(const std::u16string& path, int n);
// Drive ("C:" or "\\server\share"), folder (with its trailing "\") and name.
void BxSplitPath(const std::u16string& path, std::u16string& drive, std::u16string& folder,
                 std::u16string& name);
// "*" and "?" wildcards, compared exactly from the 1-based start positions.
bool BxMatchWildcards(const std::u16string& text, int textStart, const std::u16string& pattern,
                      int patternStart);
// Folder and name parts matched separately, ASCII letters compared without case.
bool BxMatchFileSpec(const std::u16string& name, const std::u16string& spec);

bool BxFolderExists(const std::u16string& path);
// Creates every missing folder of a complete path; EInOutError with the system's code on failure.
void BxMakeFolderPath(const std::u16string& path);
std::u16string BxTempFolder();
// A new, empty file in folder (the temporary folder when folder does not exist); "" on failure.
std::u16string BxNewTempFile(const std::u16string& folder);
bool BxCopyFileTo(const std::u16string& source, const std::u16string& target, bool failIfExists);
std::int64_t BxQueryFileSize(const std::u16string& path);
// Last-write time from a local DOS date-time; 0 or the system's error code. A DOS date-time of 0
// (no date) leaves the file untouched and answers 0.
std::uint32_t BxStampFileTime(const std::u16string& path, std::uint32_t dosDateTime);
std::uint32_t BxApplyFileAttributes(const std::u16string& path, std::uint32_t attributes);
// EOSError with the system's code when the file's buffers cannot be flushed.
void BxFlushFileHandle(TFileStream& file);
bool BxOnRemovableDrive(const std::u16string& path);

// Days since 1899-12-30 with the time of day as fraction, no time-zone conversion; no value for
// seconds before 1970 (the time of day of a negative count is not defined).
std::optional<double> BxUnixSecondsToDateTime(std::int64_t seconds);
// DOS date (high 16 bits) and time (low 16 bits) of a calendar date-time; 0 outside 1980-2107.
std::uint32_t BxDateTimeToDos(double dateTime);
// Both steps; 0 when the seconds give no date.
std::uint32_t BxUnixSecondsToDos(std::int64_t seconds);
// Read-only when the owner-write bit (octal 200) is clear.
std::uint32_t BxUnixModeToAttributes(std::uint32_t mode);
// 0 to 100; 64-bit so that byte counts of large entries fit.
std::uint8_t BxProgressPercent(std::int64_t done, std::int64_t total);

// Serialises an archive's operations; re-entrant for the thread that holds it. Only that thread
// can release it: a release from any other thread, or one more than the acquisitions, does
// nothing.
class TBxPadLock {
public:
    void Acquire();
    // Acquires unless another thread holds the lock; true when acquired.
    bool TryAcquire();
    void Release();

private:
    bool HeldHere() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    void Take();

    std::mutex section_;
    std::atomic<std::thread::id> owner_{};
    int count_ = 0;  // nested acquisitions of the owner; only the owner reads or writes it
};

}  // namespace hx
