/*
 * Helpers for the archive reader: paths, wildcard matching, folders and temporary files, file
 * times and attributes, progress and a lock. Most of the file routines only wrap platform calls.
 * Path text is split at "\" and ":", and only BxSplitPath turns "/" into "\" first.
 * BxMakeFolderPath uses BxBackslashPrefixLength to create a path one level at a time. Unix seconds
 * become DOS date-times by way of a calendar date-time, and TBxPadLock adds an owner id and a
 * nesting count to a mutex.
 */
#include "plugins/boxspill/archive/BxUtils.h"

#include <cmath>

#include "platform/exceptions.h"
#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/percent.h"
#include "platform/stream.h"
#include "platform/text.h"

namespace hx {

namespace {

// Position after the last "\" or ":" (0 when there is none): where the name part starts.
std::size_t NameStart(const std::u16string& path) {
    // For "C:x.txt" the last ":" is at index 1, so the name starts at 2; for "a\b\c" it starts at
    // 4.
    const auto p = path.find_last_of(u"\\:");
    return p == std::u16string::npos ? 0 : p + 1;
}

constexpr double kUnixEpochDay = 25569.0;
constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

TBxPathKind BxPathKind(const std::u16string& path) {
    // A doubled backslash or any ":" makes the path absolute before slashes are looked at, so
    // "C:name" is absolute although it has no separator.
    if (path.find(u"\\\\") != std::u16string::npos || path.find(u':') != std::u16string::npos)
        return TBxPathKind::pkAbsolute;
    if (path.find_first_of(u"\\/") != std::u16string::npos) return TBxPathKind::pkRelative;
    return TBxPathKind::pkName;
}

void BxSlashesToBackslashes(std::u16string& path) {
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
}

std::u16string BxWithTrailingBackslash(const std::u16string& path) {
    if (path.empty()) return path;
    const char16_t last = path.back();
    if (last == u'\0' || last == u':' || last == u'\\') return path;
    return path + u'\\';
}

int BxBackslashPrefixLength(const std::u16string& path, int n) {
    int seen = 0;
    // Example: "C:\a\b" with n = 2 stops at the second "\", index 4, giving the prefix "C:\a";
    // with n = 3 there is no third, so the answer is the length, 6.
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == u'\\' && ++seen == n) return static_cast<int>(i);
    return static_cast<int>(path.size());
}

void BxSplitPath(const std::u16string& path, std::u16string& drive, std::u16string& folder,
                 std::u16string& name) {
    std::u16string p = path;
    BxSlashesToBackslashes(p);
    const std::size_t start = NameStart(p);
    name = p.substr(start);
    folder = p.substr(0, start);
    drive.clear();
    // Share form: the drive is the text before the fourth "\", so "\\srv\sh\dir\" gives drive
    // "\\srv\sh" and, once that separator is dropped, folder "dir\".
    if (folder.find(u"\\\\") != std::u16string::npos) {
        const auto len = static_cast<std::size_t>(BxBackslashPrefixLength(folder, 4));
        drive = folder.substr(0, len);
        folder.erase(0, std::min(folder.size(), len + 1));
    } else if (const auto colon = folder.find(u':'); colon != std::u16string::npos) {
        drive = folder.substr(0, colon + 1);
        folder.erase(0, colon + 1);
        if (!folder.empty() && folder[0] == u'\\') folder.erase(0, 1);
    }
}

bool BxMatchWildcards(const std::u16string& text, int textStart, const std::u16string& pattern,
                      int patternStart) {
    // An empty text matches only an empty pattern, whatever the start positions are.
    if (text.empty()) return pattern.empty();
    // The catch-all patterns are accepted at once, but only when the pattern is matched from its
    // first character.
    if (patternStart == 1 && (pattern == u"*.*" || pattern == u"*")) return true;
    // Greedy match with one backtrack point: the same answers as trying every split at each "*",
    // without the exponential cost of crafted names.
    std::size_t t = static_cast<std::size_t>(textStart - 1), p = static_cast<std::size_t>(patternStart - 1);
    std::size_t starP = std::u16string::npos, starT = 0;
    // Example: "ABC.TXT" against "*.T?T": the star records starT = 0. The "." then fails on "A",
    // "B" and "C", and each failure restarts one character later, until it meets the "." at index
    // 3 and the rest matches.
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            // A star at the end of the pattern takes whatever text is left.
            if (p + 1 == pattern.size()) return true;
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != std::u16string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

bool BxMatchFileSpec(const std::u16string& name, const std::u16string& spec) {
    // Both texts are upper-cased first, so only ASCII letters lose their case.
    const std::u16string n = AsciiUpperCase(name), s = AsciiUpperCase(spec);
    const std::size_t ns = NameStart(n), ss = NameStart(s);
    // A spec with no folder part matches the name in any folder. With a folder part, the folder
    // texts must match too, trailing "\" included: "*.TXT" matches "DOCS\A.TXT" but "X\*.TXT" does
    // not.
    if (ss > 0 && !BxMatchWildcards(n.substr(0, ns), 1, s.substr(0, ss), 1)) return false;
    return BxMatchWildcards(n.substr(ns), 1, s.substr(ss), 1);
}

bool BxFolderExists(const std::u16string& path) {
    // A path holding a wildcard never counts as an existing folder; BxNewTempFile then falls back
    // to the temporary folder.
    if (path.find_first_of(u"*?") != std::u16string::npos) return false;
    return DirectoryExists(path);
}

void BxMakeFolderPath(const std::u16string& path) {
    if (BxFolderExists(path)) return;
    // The first prefix made lies past the root. With n = 2, "C:\a\b" starts at "C:\a". A share
    // path starts at n = 5, so for "\\srv\sh\a\b" the first level is "\\srv\sh\a" and never the
    // share itself.
    int n = path.find(u"\\\\") != std::u16string::npos ? 5 : 2;
    for (;;) {
        const auto len = static_cast<std::size_t>(BxBackslashPrefixLength(path, n));
        const std::u16string part = path.substr(0, len);
        if (!BxFolderExists(part))
            if (const std::uint32_t code = MakeFolder(part); code != 0)
                throw EInOutError(u"Cannot create folder \"" + part + u"\"", static_cast<std::int32_t>(code));
        ++n;
        // Stops after the pass whose prefix was the whole path, that is, when fewer than n "\"
        // remained.
        if (len >= path.size()) break;
    }
}

std::u16string BxTempFolder() { return TempPath(); }

std::u16string BxNewTempFile(const std::u16string& folder) {
    return CreateTempFile(BxFolderExists(folder) ? folder : BxTempFolder(), u"VMS");
}

bool BxCopyFileTo(const std::u16string& source, const std::u16string& target, bool failIfExists) {
    return CopyFileTo(source, target, failIfExists);
}

std::int64_t BxQueryFileSize(const std::u16string& path) { return QueryFileSize(path); }

std::uint32_t BxStampFileTime(const std::u16string& path, std::uint32_t dosDateTime) {
    if (dosDateTime == 0) return 0;
    return StampFileFromDosTime(path, dosDateTime);
}

std::uint32_t BxApplyFileAttributes(const std::u16string& path, std::uint32_t attributes) {
    return ApplyFileAttributes(path, attributes);
}

void BxFlushFileHandle(TFileStream& file) {
    if (!file.Flush()) {
        const std::uint32_t code = LastSystemError();
        throw EOSError(u"System Error. Code: " + Ascii(std::to_string(code)), code);
    }
}

bool BxOnRemovableDrive(const std::u16string& path) { return IsOnRemovableDrive(path); }

std::optional<double> BxUnixSecondsToDateTime(std::int64_t seconds) {
    if (seconds < 0) return std::nullopt;
    // Example: 129600 seconds give day 1 with 43200 seconds left, so the answer is 25569 + 1 + 0.5
    // = 25570.5.
    const std::int64_t day = seconds / kSecondsPerDay;
    const std::int64_t rest = seconds % kSecondsPerDay;
    // Beyond year 9999 the calendar representation ends.
    if (day > 2958465 - 25569) return std::nullopt;
    return kUnixEpochDay + static_cast<double>(day) + static_cast<double>(rest) / kSecondsPerDay;
}

std::uint32_t BxDateTimeToDos(double dateTime) {
    // The negated test also turns away NaN, which fails every comparison.
    if (!(dateTime >= 0) || dateTime > 2958466.0) return 0;
    auto days = static_cast<std::int64_t>(std::floor(dateTime));
    // Seconds are rounded to the nearest. A fraction that rounds up to a whole day is carried into
    // the next day, so 0.9999999 of a day becomes midnight of the day after.
    auto secs = static_cast<std::int64_t>(std::llround((dateTime - static_cast<double>(days)) * kSecondsPerDay));
    if (secs >= kSecondsPerDay) {
        ++days;
        secs -= kSecondsPerDay;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    std::int64_t z = days - 25569 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    // The DOS date keeps the year as a 7-bit offset from 1980, and that sets this range.
    if (y < 1980 || y > 2107) return 0;
    const auto date = static_cast<std::uint32_t>(((y - 1980) << 9) | (m << 5) | d);
    // Example: 2000-01-01 12:34:56 gives date (20 << 9) | (1 << 5) | 1 = 10273 and time (12 << 11)
    // | (34 << 5) | 28 = 25692. The seconds are halved, so an odd second is lost.
    const auto time = static_cast<std::uint32_t>(((secs / 3600) << 11) | (((secs / 60) % 60) << 5) | ((secs % 60) / 2));
    return (date << 16) | time;
}

std::uint32_t BxUnixSecondsToDos(std::int64_t seconds) {
    const auto dt = BxUnixSecondsToDateTime(seconds);
    return dt ? BxDateTimeToDos(*dt) : 0;
}

std::uint32_t BxUnixModeToAttributes(std::uint32_t mode) { return (mode & 0200) ? 0 : 0x01; }

std::uint8_t BxProgressPercent(std::int64_t done, std::int64_t total) {
    // Large totals are scaled down first, so that done * 100 stays in range; the scaling by 256
    // for totals above 16384000 keeps the familiar rounding of 32-bit callers.
    if (total > 16384000) {
        // Adding 128 before the shift rounds to the nearest 256th, so a total of 20000000 becomes
        // 78125. A negative done counts as 0.
        total = static_cast<std::int64_t>((static_cast<std::uint64_t>(total) + 128) >> 8);
        done = done < 0 ? 0 : static_cast<std::int64_t>((static_cast<std::uint64_t>(done) + 128) >> 8);
    }
    return static_cast<std::uint8_t>(Percent(done, total, TPercentRounding::Down));
}

void TBxPadLock::Take() {
    // The owner is recorded only after the mutex is held. Relaxed order is enough because a thread
    // compares the owner only with its own id, and no other thread stores that id.
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    count_ = 1;
}

void TBxPadLock::Acquire() {
    if (HeldHere()) {
        // A nested acquisition only adds to the count; the mutex is locked once per outermost
        // acquisition.
        ++count_;
        return;
    }
    section_.lock();
    Take();
}

bool TBxPadLock::TryAcquire() {
    if (HeldHere()) {
        ++count_;
        return true;
    }
    if (!section_.try_lock()) return false;
    Take();
    return true;
}

void TBxPadLock::Release() {
    if (!HeldHere()) return;
    if (--count_ == 0) {
        // The owner is cleared before the unlock, so this thread stops taking itself for the owner
        // before another thread can lock the mutex.
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        section_.unlock();
    }
}

}  // namespace hx
