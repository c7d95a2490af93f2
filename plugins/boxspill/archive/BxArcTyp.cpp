/*
 * Holds the archive model that concrete formats build on: items with mask matching, an owning item
 * list with a case-insensitive name index, the set of the archive's own files by identity, and the
 * archive base that loads a directory and extracts entries. ExtractMatching and ExtractItem both
 * go through ExtractEntry, which locks the archive, asks the confirm handler, builds the target
 * through PrepareTargetPath and hands it to the subclass's ExtractItemToFile. PrepareTargetPath
 * caches in knownFolder_ the last folder it found to exist, and each run clears that cache first.
 */
#include "plugins/boxspill/archive/BxArcTyp.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace hx {

namespace {

// Every code unit up to and including the space counts, so tabs, line breaks and NUL are trimmed
// from masks too.
bool IsBlankOrControl(char16_t c) { return c <= u' '; }

// A component that cannot name a file of its own below the base folder.
bool IsUnsafeComponent(const std::u16string& component) {
    // A NUL or ':' inside a component would cut the name short or address a drive or stream
    // instead of a plain file.
    if (component.find_first_of(std::u16string_view(u"\0:", 2)) != std::u16string::npos) return true;
    // True for a component made only of dots and spaces, such as "..." or " ".
    if (component.find_first_not_of(u". ") == std::u16string::npos) return true;
    return IsDeviceName(component);
}

// Keeps empty pieces: "a\b\" gives "a", "b" and "", and an empty text gives one empty piece.
std::vector<std::u16string> SplitAtBackslash(const std::u16string& text) {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto p = text.find(u'\\', start);
        parts.push_back(text.substr(start, p == std::u16string::npos ? std::u16string::npos : p - start));
        if (p == std::u16string::npos) break;
        start = p + 1;
    }
    return parts;
}

}  // namespace

// --- items -------------------------------------------------------------------------------------

void TBxArchiveItem::SetUnpackedSize(std::int64_t v) {
    // Sizes that need more than 32 bits are refused; 0xFFFFFFFF itself is still stored.
    if (v > 0xFFFFFFFFLL) throw EBxFileTooLarge();
    UnpackedSize = v;
}

bool TBxArchiveItem::MatchesMask(const std::u16string& mask) const {
    std::u16string drive, folder, name;
    BxSplitPath(mask, drive, folder, name);
    // Only the folder and name parts of the mask are compared, and the stored name's '/' become
    // '\' to match the mask's separators.
    std::u16string stored = GetStoredName();
    BxSlashesToBackslashes(stored);
    // A folder stored as "dir\" loses its trailing backslash, so the mask "dir" can match it.
    if (GetIsFolder() && !stored.empty() && stored.back() == u'\\') stored.pop_back();
    return BxMatchFileSpec(stored, folder + name);
}

// An empty list never enters the loop and matches nothing; a trailing ';' adds no empty mask,
// because start then equals the size.
bool TBxArchiveItem::MatchesMaskList(const std::u16string& maskList) const {
    std::size_t start = 0;
    while (start < maskList.size()) {
        auto end = maskList.find(u';', start);
        if (end == std::u16string::npos) end = maskList.size();
        std::size_t a = start, b = end;
        while (a < b && IsBlankOrControl(maskList[a])) ++a;
        while (b > a && IsBlankOrControl(maskList[b - 1])) --b;
        // " *.txt ; *.doc" tests "*.txt" and then "*.doc", stopping at the first match.
        if (MatchesMask(maskList.substr(a, b - a))) return true;
        start = end + 1;
    }
    return false;
}

// --- item list ---------------------------------------------------------------------------------

int TBxArchiveList::NameHash(const std::u16string& name) {
    // Hashes the upper-cased name and folds the top four bits back in, so h stays below 2^28: "AB"
    // gives (65<<4)+66 = 1106, which is bucket 85. Names that differ only in case share a bucket.
    std::uint32_t h = 0;
    for (char16_t c : UpperCase(name)) {
        h = (h << 4) + c;
        const std::uint32_t g = h & 0xF0000000u;
        if (g) h ^= g >> 24;
        h &= ~g;
    }
    return static_cast<int>(h % kBuckets);
}

// Only an owning list indexes names, by pushing the item onto the front of its bucket chain; a
// non-owning list keeps order only, so its name lookups find nothing.
int TBxArchiveList::Append(TBxArchiveItem* item) {
    items_.push_back(item);
    if (FreesItems) {
        auto& head = buckets_[static_cast<std::size_t>(NameHash(item->GetStoredName()))];
        item->NextInBucket = head;
        head = item;
    }
    return Count() - 1;
}

// The buckets are cleared in either case, so no chain keeps pointing at a deleted item.
void TBxArchiveList::Empty() {
    if (FreesItems)
        for (auto* item : items_) delete item;
    items_.clear();
    buckets_.fill(nullptr);
}

TBxArchiveItem* TBxArchiveList::ItemAt(int index) const {
    if (index < 0 || index >= Count()) throw Exception(u"List index out of bounds");
    return items_[static_cast<std::size_t>(index)];
}

// The chain yields a candidate whose name matches ignoring ASCII case, and a linear scan of items_
// then turns the pointer into its index.
int TBxArchiveList::FindNameIndex(const std::u16string& name) const {
    if (!FreesItems) return -1;
    for (auto* it = buckets_[static_cast<std::size_t>(NameHash(name))]; it; it = it->NextInBucket)
        if (SameIgnoringAsciiCase(it->GetStoredName(), name))
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (items_[i] == it) return static_cast<int>(i);
    return -1;
}

bool TBxArchiveList::HasLiveName(const std::u16string& name) const {
    if (!FreesItems) return false;
    // Items whose PendingAction is 3 (deleted) do not count.
    for (auto* it = buckets_[static_cast<std::size_t>(NameHash(name))]; it; it = it->NextInBucket)
        if (it->PendingAction != 3 && SameIgnoringAsciiCase(it->GetStoredName(), name)) return true;
    return false;
}

// --- the archive's own files ---------------------------------------------------------------------

void TBxArchiveFiles::Add(const std::optional<TFileIdentity>& identity) {
    // Unknown identities are dropped, and each identity is kept once.
    if (identity && std::find(files_.begin(), files_.end(), *identity) == files_.end()) files_.push_back(*identity);
}

void TBxArchiveFiles::Add(TFileStream& file) { Add(IdentityOfOpenFile(file)); }

bool TBxArchiveFiles::Add(const std::u16string& path) {
    const auto identity = IdentityOfFile(path);
    Add(identity);
    return identity.has_value();
}

bool TBxArchiveFiles::Holds(const std::u16string& path) const {
    // An empty set skips the identity lookup; a path without an identity, such as one that does
    // not exist yet, is never held.
    if (files_.empty()) return false;
    const auto identity = IdentityOfFile(path);
    return identity && std::find(files_.begin(), files_.end(), *identity) != files_.end();
}

// --- archive -----------------------------------------------------------------------------------

TBxArchive::TBxArchive(const std::u16string& fileName)
    : ArchivePath(fileName), ownedStream_(std::make_unique<TFileStream>(fileName, FileMode::fmOpenRead)) {
    ArchiveStream = ownedStream_.get();
    // Recording the archive's own file lets CreateTargetFile refuse it as a target.
    ArchiveFiles.Add(static_cast<TFileStream&>(*ownedStream_));
}

TBxArchive::TBxArchive(TStream& stream, const std::u16string& archivePath)
    : ArchivePath(archivePath), ArchiveStream(&stream) {}

TBxArchive::~TBxArchive() { EntryList.Empty(); }

void TBxArchive::SetBaseDirectory(std::u16string value) {
    // "C:\out\" becomes "C:\out", while "C:\" and a lone "\" keep their backslash. An empty value
    // skips the existence check.
    if (value.size() > 1 && value.back() == u'\\' && value[value.size() - 2] != u':') value.pop_back();
    if (!value.empty() && !BxFolderExists(value)) throw EBxNoSuchDirectory();
    BaseDirectory = std::move(value);
}

void TBxArchive::RequireValid() const {
    if (ArchiveState == TBxArchiveState::stInvalid) throw EBxNoArchive();
}

void TBxArchive::LockArchive() {
    Lock.Acquire();
    ArchiveState = TBxArchiveState::stBusy;
}

void TBxArchive::UnlockArchive() {
    // Only busy returns to idle, so a state that the work set in between survives the unlock.
    if (ArchiveState == TBxArchiveState::stBusy) ArchiveState = TBxArchiveState::stIdle;
    Lock.Release();
}

void TBxArchive::LoadItems() {
    LockArchive();
    try {
        ReadDirectory();
        if (ArchiveState == TBxArchiveState::stBusy) ArchiveState = TBxArchiveState::stIdle;
    } catch (...) {
        // OnLoad fires whether ReadDirectory succeeded or threw, and before the lock is released.
        NotifyLoaded();
        UnlockArchive();
        throw;
    }
    NotifyLoaded();
    UnlockArchive();
}

void TBxArchive::ExtractMatching(const std::u16string& mask, const std::u16string& excludeMask) {
    RequireValid();
    const int n = Count();
    // An empty archive returns without any progress notification.
    if (n == 0) return;
    knownFolder_.clear();
    for (int i = 0; i < n; ++i) {
        TBxArchiveItem& item = *EntryList.ItemAt(i);
        if (item.MatchesMaskList(mask) && !item.MatchesMaskList(excludeMask) &&
            (ExtractOptions.Has(eoCreateDirs) || !item.GetIsFolder()))
            ExtractEntry(i);
        bool abort = false;
        // Progress follows every entry, selected or not; an abort stops the run after the entry
        // just handled.
        NotifyArchiveProgress(BxProgressPercent(i + 1, n), abort);
        if (abort) throw EBxUserAbort();
    }
    bool ignored = false;
    // The closing 100 cannot abort, because the flag is never read.
    NotifyArchiveProgress(100, ignored);
}

void TBxArchive::ExtractItem(int index) {
    knownFolder_.clear();
    ExtractEntry(index);
}

void TBxArchive::ExtractEntry(int index) {
    RequireValid();
    LockArchive();
    // Unlocks on every return and on exceptions that pass on.
    struct Unlock {
        TBxArchive& a;
        ~Unlock() { a.UnlockArchive(); }
    } unlock{*this};

    TBxArchiveItem& item = *EntryList.ItemAt(index);
    bool confirm = true;
    AskProcessItem(item, TBxProcessType::ptExtract, confirm);
    if (!confirm) return;
    std::u16string target;
    try {
        if (!PrepareTargetPath(item, target)) return;
    } catch (const EBxUnsafeName& e) {
        // Only an unsafe name turns into an item failure and lets the run go on; other errors from
        // PrepareTargetPath, such as EBxNoSuchDirectory, end the whole run.
        const TBxErrorInfo info = BxClassifyException(e);
        NotifyItemFailure(item, TBxProcessType::ptExtract, info.ErrorClass, info.ErrorCode);
        return;
    }
    // Lets NotifyProgress, driven by RelayInflateProgress, report against this item.
    ActiveItem = &item;
    try {
        ExtractItemToFile(index, target);
    } catch (const std::exception& e) {
        const TBxErrorInfo info = BxClassifyException(e);
        NotifyItemFailure(item, TBxProcessType::ptExtract, info.ErrorClass, info.ErrorCode);
    }
}

bool TBxArchive::PrepareTargetPath(TBxArchiveItem& item, std::u16string& target) {
    std::u16string name = item.GetStoredName();
    if (item.GetIsFolder() && !name.empty() && name.back() == u'\\') name.pop_back();
    BxSlashesToBackslashes(name);
    // Catches names that end in '\' only after the conversion, such as "docs/" becoming "docs\";
    // the target gets that backslash back at the end.
    const bool folderTarget = !name.empty() && name.back() == u'\\';

    std::size_t start = 0;
    // A leading drive such as "C:" is cut off, so an entry cannot choose its drive.
    if (name.size() >= 2 && name[1] == u':' && IsAsciiLetter(name[0]))
        start = 2;
    std::vector<std::u16string> parts;
    // "C:\a\..\b.txt" gives the parts "a" and "b.txt".
    for (auto& part : SplitAtBackslash(name.substr(start)))
        if (!part.empty() && part != u"." && part != u"..") parts.push_back(std::move(part));
    // Without eoRestorePath only "b.txt" remains, and folder targets keep no parts, so they are
    // passed over.
    if (!ExtractOptions.Has(eoRestorePath)) {
        if (folderTarget || parts.empty())
            parts.clear();
        else
            parts.erase(parts.begin(), parts.end() - 1);
    }
    if (parts.empty()) return false;
    // Every part is checked before any folder is created.
    for (const auto& part : parts)
        if (IsUnsafeComponent(part)) throw EBxUnsafeName(item.GetStoredName());

    target = BaseDirectory;
    // Base "D:\out" with those parts gives "D:\out\a\b.txt"; a base that already ends in '\' or
    // ':' gets no extra separator.
    if (!target.empty() && target.back() != u'\\' && target.back() != u':') target += u'\\';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) target += u'\\';
        target += parts[i];
    }
    if (folderTarget) target += u'\\';

    std::u16string folder;
    const auto slash = target.find_last_of(u'\\');
    if (slash != std::u16string::npos)
        folder = (slash > 0 && target[slash - 1] == u':') ? target.substr(0, slash + 1) : target.substr(0, slash);
    // Entries in a row that share a folder check it only once.
    if (!folder.empty() && folder != knownFolder_) {
        if (!BxFolderExists(folder)) {
            if (!ExtractOptions.Has(eoCreateDirs)) throw EBxNoSuchDirectory();
            BxMakeFolderPath(folder);
        }
        knownFolder_ = folder;
    }
    bool answer = true;
    // The handler is asked only when a file already exists there, and it gets target by reference,
    // so it may change the name.
    if (FileExists(target)) AskOverwrite(target, answer);
    return answer;
}

std::unique_ptr<TFileStream> TBxArchive::CreateTargetFile(const std::u16string& target) {
    // Compared by identity, so another name or link that leads to one of the archive's files is
    // refused as well.
    if (ArchiveFiles.Holds(target)) throw EFCreateError(u"Cannot create file \"" + target + u"\"");
    return std::make_unique<TFileStream>(target, FileMode::fmCreate);
}

void TBxArchive::RelayInflateProgress(int progress) {
    bool abort = false;
    NotifyProgress(static_cast<std::uint8_t>(progress), abort);
    if (abort) throw EBxAbortProgress();
}

void TBxArchive::NotifyItemFailure(TBxArchiveItem& item, TBxProcessType processType,
                                   TBxErrorClass errorClass, std::int32_t errorCode) {
    if (OnProcessItemFailure) OnProcessItemFailure(*this, item, processType, errorClass, errorCode);
}

void TBxArchive::NotifyArchiveProgress(std::uint8_t progress, bool& abort) {
    // Each notifier resets its flag before calling the handler, so work goes on when no handler is
    // set.
    abort = false;
    if (OnArchiveProgress) OnArchiveProgress(*this, progress, abort);
}

void TBxArchive::NotifyItemProgress(TBxArchiveItem* item, std::uint8_t progress, bool& abort) {
    abort = false;
    if (OnArchiveItemProgress) OnArchiveItemProgress(*this, item, progress, abort);
}

void TBxArchive::AskOverwrite(std::u16string& name, bool& confirm) {
    confirm = true;
    if (OnConfirmOverwrite) OnConfirmOverwrite(name, confirm);
}

void TBxArchive::AskProcessItem(TBxArchiveItem& item, TBxProcessType processType, bool& confirm) {
    confirm = true;
    if (OnConfirmProcessItem) OnConfirmProcessItem(*this, item, processType, confirm);
}

void TBxArchive::NotifyLoaded() {
    if (OnLoad) OnLoad(*this);
}

void TBxArchive::NotifyProgress(std::uint8_t progress, bool& abort) {
    abort = false;
    NotifyItemProgress(ActiveItem, progress, abort);
}

// --- helpers -----------------------------------------------------------------------------------

TBxArchiveStreamHelper::TBxArchiveStreamHelper(TStream* stream) : stream_(stream) {
    if (!stream) throw Exception(u"nil stream");
}

void TBxExtraField::ClearBytes() {
    bytes_.clear();
    BytesChanged();
}

void TBxExtraField::ReadBytes(TStream& stream, std::uint16_t length) {
    bytes_.resize(length);
    // The buffer is sized first, so it holds exactly length bytes; a zero length skips the read.
    if (length) stream.ReadBuffer(bytes_.data(), length);
}

void TBxExtraField::AssignBytes(const std::vector<std::uint8_t>& bytes) {
    bytes_ = bytes;
    BytesChanged();
}

}  // namespace hx
