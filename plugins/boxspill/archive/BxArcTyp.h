// The type-independent archive model: items, the item list with its name index, the archive base
// with its state, lock, load, extract loop, target paths and events. Concrete archives supply
// ReadDirectory and the extraction of one item.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/stream.h"
#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/BxUtils.h"

namespace hx {

enum class TBxProcessType : std::uint8_t { ptAdd, ptDelete, ptExtract, ptFreshen, ptMove, ptReplace, ptFoundUnhandled };

enum TBxExtractOption : std::uint8_t { eoCreateDirs = 0, eoRestorePath = 1 };

// A set of TBxExtractOption in one byte (bit n = option n).
struct TBxExtractOptions {
    std::uint8_t Bits = 0;
    constexpr TBxExtractOptions() = default;
    constexpr TBxExtractOptions(std::initializer_list<TBxExtractOption> options) {
        for (auto o : options) Bits |= std::uint8_t(1u << o);
    }
    constexpr bool Has(TBxExtractOption o) const { return (Bits >> o) & 1; }
};

enum class TBxArchiveState : std::uint8_t { stInvalid, stIdle, stBusy };

class TBxArchiveItem {
public:
    virtual ~TBxArchiveItem() = default;

    virtual std::int64_t GetPackedSize() const { return PackedSize; }
    virtual std::uint32_t GetCrc() const { return Crc; }
    virtual std::uint32_t GetAttributes() const { return Attributes; }
    virtual std::u16string GetStoredName() const { return StoredName; }
    virtual bool GetEncrypted() const { return Encrypted; }
    virtual std::uint16_t GetModDate() const { return ModDate; }
    virtual std::uint16_t GetModTime() const { return ModTime; }
    virtual std::int64_t GetUnpackedSize() const { return UnpackedSize; }
    virtual void SetPackedSize(std::int64_t v) { PackedSize = v; }
    virtual void SetCrc(std::uint32_t v) { Crc = v; }
    virtual void SetAttributes(std::uint32_t v) { Attributes = v; }
    virtual void SetStoredName(const std::u16string& v) { StoredName = v; }
    virtual void SetEncrypted(bool v) { Encrypted = v; }
    virtual void SetModDate(std::uint16_t v) { ModDate = v; }
    virtual void SetModTime(std::uint16_t v) { ModTime = v; }
    // EBxFileTooLarge above 0xFFFFFFFF, before anything is stored.
    virtual void SetUnpackedSize(std::int64_t v);

    bool GetIsFolder() const { return IsFolder; }
    void SetIsFolder(bool v) { IsFolder = v; }
    // DOS date in the high 16 bits, DOS time in the low 16 bits.
    std::uint32_t DosDateTime() const { return (std::uint32_t(GetModDate()) << 16) | GetModTime(); }

    // One mask, and a list of masks separated by ";" (an empty list matches nothing).
    bool MatchesMask(const std::u16string& mask) const;
    bool MatchesMaskList(const std::u16string& maskList) const;

    TBxArchiveItem* NextInBucket = nullptr;
    std::uint8_t PendingAction = 1;  // 1 = no action, 3 = deleted
    std::int64_t PackedSize = 0;
    std::uint32_t Crc = 0;
    std::uint32_t Attributes = 0;
    std::u16string StoredName;
    bool IsFolder = false;
    bool Encrypted = false;
    std::uint16_t ModTime = 0;
    std::uint16_t ModDate = 0;
    bool Marked = false;
    std::int64_t UnpackedSize = 0;
};

// Items in archive order; an owning list also keeps a name index of 1021 buckets.
class TBxArchiveList {
public:
    static constexpr int kBuckets = 1021;
    explicit TBxArchiveList(bool freesItems) : FreesItems(freesItems) { buckets_.fill(nullptr); }
    ~TBxArchiveList() { Empty(); }
    TBxArchiveList(const TBxArchiveList&) = delete;
    TBxArchiveList& operator=(const TBxArchiveList&) = delete;

    static int NameHash(const std::u16string& name);

    // Takes ownership when the list frees its items.
    int Append(TBxArchiveItem* item);
    void Empty();
    int Count() const { return static_cast<int>(items_.size()); }
    // An index outside the list raises hx::Exception "List index out of bounds".
    TBxArchiveItem* ItemAt(int index) const;
    int FindNameIndex(const std::u16string& name) const;
    bool HasLiveName(const std::u16string& name) const;

    const bool FreesItems;

private:
    std::vector<TBxArchiveItem*> items_;
    std::array<TBxArchiveItem*, kBuckets> buckets_;
};

// The files an archive reads, its own and its volumes, by identity: no entry may write one of
// them, whatever name or link leads to it.
class TBxArchiveFiles {
public:
    // Records an open file; one that the system cannot identify stays unknown.
    void Add(TFileStream& file);
    // Records the file at path; false when there is none.
    bool Add(const std::u16string& path);
    // Whether the file at path is one of them.
    bool Holds(const std::u16string& path) const;

private:
    void Add(const std::optional<TFileIdentity>& identity);
    std::vector<TFileIdentity> files_;
};

class TBxArchive;

using TBxArchiveEvent = std::function<void(TBxArchive& sender)>;
using TBxArchiveProgressEvent = std::function<void(TBxArchive& sender, std::uint8_t progress, bool& abort)>;
using TBxArchiveItemProgressEvent =
    std::function<void(TBxArchive& sender, TBxArchiveItem* item, std::uint8_t progress, bool& abort)>;
using TBxArchiveItemConfirmEvent =
    std::function<void(TBxArchive& sender, TBxArchiveItem& item, TBxProcessType processType, bool& confirm)>;
using TBxConfirmOverwriteEvent = std::function<void(std::u16string& name, bool& confirm)>;
using TBxArchiveItemFailureEvent = std::function<void(TBxArchive& sender, TBxArchiveItem& item,
                                                      TBxProcessType processType,
                                                      TBxErrorClass errorClass, std::int32_t errorCode)>;
using TBxRequestImageEvent =
    std::function<void(TBxArchive& sender, int imageNumber, std::u16string& imageName, bool& abort)>;

class TBxArchive {
public:
    // Opens the file for reading (others may read and write meanwhile); the archive owns it.
    explicit TBxArchive(const std::u16string& fileName);
    // Reads an existing stream that the caller keeps, which may not be built yet: a subclass
    // that reads files records them in ArchiveFiles.
    TBxArchive(TStream& stream, const std::u16string& archivePath);
    virtual ~TBxArchive();
    TBxArchive(const TBxArchive&) = delete;
    TBxArchive& operator=(const TBxArchive&) = delete;

    void LoadItems();
    void ExtractByMask(const std::u16string& mask) { ExtractMatching(mask, u""); }
    // Each call is one extraction run: ExtractMatching over the entries it selects, ExtractItem
    // over one entry.
    void ExtractMatching(const std::u16string& mask, const std::u16string& excludeMask);
    void ExtractItem(int index);

    int Count() const { return EntryList.Count(); }
    TBxArchiveItem* ItemAt(int index) const { return EntryList.ItemAt(index); }
    const std::u16string& GetBaseDirectory() const { return BaseDirectory; }
    // One trailing "\" is dropped unless it follows ":"; the folder must exist (or be empty).
    void SetBaseDirectory(std::u16string value);
    TBxArchiveState GetArchiveState() const { return ArchiveState; }
    std::int64_t GetVolumeSizeLimit() const { return VolumeSizeLimit; }
    void SetVolumeSizeLimit(std::int64_t v) { VolumeSizeLimit = v; }

    // Creates or replaces an entry's target file. EFCreateError, as for any target that cannot
    // be created, when the file there is one of the archive's files: nothing is touched then.
    std::unique_ptr<TFileStream> CreateTargetFile(const std::u16string& target);

    // Called by decompressors with a percentage; raises EBxAbortProgress when asked to stop.
    void RelayInflateProgress(int progress);

    TBxExtractOptions ExtractOptions;
    std::u16string ArchivePath;

    TBxArchiveItemFailureEvent OnProcessItemFailure;
    TBxArchiveProgressEvent OnArchiveProgress;
    TBxArchiveItemProgressEvent OnArchiveItemProgress;
    TBxArchiveItemConfirmEvent OnConfirmProcessItem;
    TBxConfirmOverwriteEvent OnConfirmOverwrite;
    TBxArchiveEvent OnLoad;
    TBxRequestImageEvent OnRequestImage;

protected:
    virtual void ReadDirectory() = 0;
    virtual void ExtractItemToFile(int index, const std::u16string& target) = 0;
    virtual void ExtractItemToStream(int index, TStream& target) = 0;

    virtual void NotifyItemFailure(TBxArchiveItem& item, TBxProcessType processType,
                                   TBxErrorClass errorClass, std::int32_t errorCode);
    virtual void NotifyArchiveProgress(std::uint8_t progress, bool& abort);
    virtual void NotifyItemProgress(TBxArchiveItem* item, std::uint8_t progress, bool& abort);
    virtual void AskOverwrite(std::u16string& name, bool& confirm);
    virtual void AskProcessItem(TBxArchiveItem& item, TBxProcessType processType, bool& confirm);
    virtual void NotifyLoaded();
    virtual void NotifyProgress(std::uint8_t progress, bool& abort);
    // Only spanned ZIP archives read further volumes.
    virtual void RequestSpanMedia() { throw EBxSpanningNotSupported(); }

    // Builds the target below BaseDirectory and creates its folders; false passes the item over.
    // EBxUnsafeName for a name that cannot become a file there.
    bool PrepareTargetPath(TBxArchiveItem& item, std::u16string& target);
    void RequireValid() const;
    void LockArchive();
    void UnlockArchive();

    TStream& Stream() { return *ArchiveStream; }

    TStream* ArchiveStream;
    TBxArchiveState ArchiveState = TBxArchiveState::stIdle;
    std::u16string BaseDirectory;
    TBxArchiveItem* ActiveItem = nullptr;
    bool Modified = false;
    std::int64_t VolumeSizeLimit = 0;
    TBxArchiveList EntryList{true};
    TBxPadLock Lock;
    TBxArchiveFiles ArchiveFiles;

private:
    void ExtractEntry(int index);

    std::unique_ptr<TStream> ownedStream_;
    // The folder of the last target of this extraction run, known to exist: entries in a row
    // share their folder. A new run looks again, for folders may have gone in between.
    std::u16string knownFolder_;
};

// Base of the per-format walkers over a stream that they do not own.
class TBxArchiveStreamHelper {
public:
    // Raises hx::Exception "nil stream" without a stream.
    explicit TBxArchiveStreamHelper(TStream* stream);
    virtual ~TBxArchiveStreamHelper() = default;

protected:
    TStream& Stream() { return *stream_; }

private:
    TStream* stream_;
};

// Raw bytes of an extra field; subclasses interpret them in BytesChanged.
class TBxExtraField {
public:
    virtual ~TBxExtraField() = default;
    virtual void BytesChanged() {}
    void ClearBytes();
    // Exactly length bytes (EReadError on a short read); BytesChanged is not called.
    void ReadBytes(TStream& stream, std::uint16_t length);
    void AssignBytes(const std::vector<std::uint8_t>& bytes);
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace hx
