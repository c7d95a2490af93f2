// The ZIP container: record layouts, type detection, the search for the end of the central
// directory, one item per central record, and the archive that loads the directory and moves
// between the volumes of a split or spanned set. Sizes and offsets are the 32-bit ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plugins/boxspill/archive/BxArcTyp.h"
#include "plugins/boxspill/archive/BxCrypt.h"
#include "plugins/boxspill/archive/BxSpanStream.h"

namespace hx {

inline constexpr std::uint32_t kBxZipLocalSignature = 0x04034B50;
inline constexpr std::uint32_t kBxZipCentralSignature = 0x02014B50;
inline constexpr std::uint32_t kBxZipEndSignature = 0x06054B50;
inline constexpr std::uint32_t kBxZipSpannedMarker = 0x08074B50;
inline constexpr std::uint32_t kBxZipSingleSpanMarker = 0x30304B50;

// The fields that local and central headers share.
class TBxZipFileHeader {
public:
    explicit TBxZipFileHeader(std::uint32_t expected) : ExpectedSignature(expected) {}

    bool IsValid() const { return Signature == ExpectedSignature; }
    bool Encrypted() const { return GeneralPurposeBitFlag & 1; }
    // A method value above 255 counts as its low byte.
    std::uint8_t CompressionMethod() const { return static_cast<std::uint8_t>(CompressionMethodField); }
    // Method 6 only: 2 = 8 KB dictionary, 1 = 4 KB; 0 for other methods.
    std::uint8_t ImplodeDictionary() const;
    // Method 6 only: 3 or 2 trees; 0 for other methods.
    std::uint8_t ImplodeTreeCount() const;

    const std::uint32_t ExpectedSignature;
    std::uint32_t Signature = 0;
    std::uint16_t VersionNeededToExtract = 0;
    std::uint16_t GeneralPurposeBitFlag = 0;
    std::uint16_t CompressionMethodField = 0;
    std::uint16_t LastModTime = 0;
    std::uint16_t LastModDate = 0;
    std::uint32_t Crc32 = 0;
    std::uint32_t CompressedSize = 0;
    std::uint32_t UncompressedSize = 0;
    std::string FileName;
    TBxExtraField ExtraField;
};

class TBxZipLocalFileHeader : public TBxZipFileHeader {
public:
    TBxZipLocalFileHeader() : TBxZipFileHeader(kBxZipLocalSignature) {}
    // One record from the stream's position; EBxZipInvalid (28) for a wrong signature, after the
    // whole record was read. A field that the stream cannot fill keeps its value.
    void ReadFrom(TStream& stream);
};

class TBxZipDirectoryFileHeader : public TBxZipFileHeader {
public:
    TBxZipDirectoryFileHeader() : TBxZipFileHeader(kBxZipCentralSignature) {}
    void ReadFrom(TStream& stream);

    std::uint16_t VersionMadeBy = 0;
    std::uint16_t DiskNumberStart = 0;
    std::uint16_t InternalAttributes = 0;
    std::uint32_t ExternalAttributes = 0;
    std::uint32_t RelativeOffset = 0;
    std::string FileComment;
};

class TBxZipDirectoryFileFooter {
public:
    void ReadFrom(TStream& stream);
    bool IsValid() const { return Signature == kBxZipEndSignature; }

    std::uint32_t Signature = 0;
    std::uint16_t DiskNumber = 0;
    std::uint16_t DirectoryDisk = 0;
    std::uint16_t DiskEntryCount = 0;
    std::uint16_t EntryCount = 0;
    std::uint32_t DirectorySize = 0;
    std::uint32_t DirectoryOffset = 0;
    std::string Comment;
};

// 0 not a ZIP, 1 ZIP, 2 spanned ZIP (the stream begins with a spanned-set marker). The stream's
// position is kept.
std::uint8_t DetectZipType(TStream& stream);
// The position of the end record, with the stream left there, or -1. On a volume stream the
// search never leaves the open volume, and after a hit the stream stays on it.
std::int64_t FindEndOfDirectory(TStream& stream);

// Hosts whose external attributes are Windows attributes as a whole.
bool BxZipHostIsDosCompatible(std::uint8_t host);

class TBxZipItem : public TBxArchiveItem {
public:
    // Reads the central record at the stream's position and fills the item.
    void ReadFrom(TStream& stream);

    std::int64_t GetPackedSize() const override { return Central.CompressedSize; }
    std::uint32_t GetCrc() const override { return Central.Crc32; }
    std::uint32_t GetAttributes() const override { return Central.ExternalAttributes; }
    bool GetEncrypted() const override { return Central.Encrypted(); }
    std::uint16_t GetModDate() const override { return Central.LastModDate; }
    std::uint16_t GetModTime() const override { return Central.LastModTime; }
    std::int64_t GetUnpackedSize() const override { return Central.UncompressedSize; }

    std::uint8_t CompressionMethod() const { return Central.CompressionMethod(); }
    std::uint8_t ImplodeDictionary() const { return Central.ImplodeDictionary(); }
    std::uint8_t ImplodeTreeCount() const { return Central.ImplodeTreeCount(); }
    std::uint16_t GeneralPurposeBitFlag() const { return Central.GeneralPurposeBitFlag; }
    std::uint16_t DiskNumberStart() const { return Central.DiskNumberStart; }
    std::int64_t RelativeOffset() const { return Central.RelativeOffset; }
    const TBxExtraField& ExtraField() const { return Central.ExtraField; }
    const std::string& RawFileName() const { return Central.FileName; }
    std::uint16_t VersionMadeBy() const { return Central.VersionMadeBy; }
    std::uint16_t VersionNeededToExtract() const { return Central.VersionNeededToExtract; }
    // The attributes to give the extracted file: of a non-DOS host only the low 16 bits (the
    // high ones hold its own file mode).
    std::uint32_t WindowsAttributes() const;

    TBxZipDirectoryFileHeader Central;
};

using TBxRequestDiskEvent = std::function<void(bool& abort)>;
using TBxRequestNthDiskEvent = std::function<void(std::uint8_t diskNumber, bool& abort)>;

class TBxZipArchive;
using TBxZipExtractRoutine = std::function<void(TBxZipArchive&, TBxZipItem&, const std::u16string&)>;
using TBxZipStreamExtractRoutine = std::function<void(TBxZipArchive&, TBxZipItem&, TStream&)>;

namespace detail {
// Holds the archive's volume stream, which must exist before the archive model is built on it.
struct TBxZipStreamOwner {
    explicit TBxZipStreamOwner(const std::u16string& fileName);
    std::unique_ptr<TBxSpanStream> Span;
};
}  // namespace detail

class TBxZipArchive : private detail::TBxZipStreamOwner, public TBxArchive {
public:
    // Opens a full path for reading.
    explicit TBxZipArchive(const std::u16string& fileName);

    // Replaces the archive's stream by one on volume `disk` (-1: the last volume). Raises
    // EBxUserAbort (9) when a request is cancelled and EBxFileNotFound (25) for a missing volume.
    void OpenVolume(int disk);

    TBxZipItem& ZipItemAt(int index) const { return static_cast<TBxZipItem&>(*ItemAt(index)); }
    TBxSpanStream& SpanStream() { return *Span; }
    TStream& ArchiveData() { return Stream(); }
    // Progress of the entry being extracted.
    void ReportProgress(std::uint8_t percent, bool& abort) { NotifyProgress(percent, abort); }
    void Invalidate() { ArchiveState = TBxArchiveState::stInvalid; }

    TBxZipExtractRoutine ExtractRoutine;
    TBxZipStreamExtractRoutine StreamExtractRoutine;

    TBxZipDirectoryFileFooter DirectoryEnd;
    bool MultiVolume = false;
    // The archive's file begins with the spanned-set marker: it is the set's first volume.
    bool OpenedAtFirstVolume = false;
    std::uint16_t CurrentDisk = 0xFFFF;
    bool RemovableDrive = false;
    bool NumberedVolumes = false;
    std::string Password;
    std::uint8_t PasswordRetries = 3;
    TBxNeedPasswordEvent OnNeedPassword;
    TBxRequestDiskEvent OnRequestLastDisk;
    TBxRequestNthDiskEvent OnRequestNthDisk;

protected:
    void ReadDirectory() override;
    void ExtractItemToFile(int index, const std::u16string& target) override;
    void ExtractItemToStream(int index, TStream& target) override;

    // The answer to a volume stream that needs its next or previous volume.
    void RequestSpanVolume(TBxSpanStream& sender, int imageNumber, std::u16string& imageName, bool& abort);
    void RequestLastDisk(bool& abort);
    void RequestNthDisk(std::uint8_t diskNumber, bool& abort);

private:
    // Sends the stream's requests for volumes here and records every volume file it opens.
    void Watch(TBxSpanStream& stream);
    // The volumes of a numbered set before the last one, under the names they will be opened by.
    void RecordNumberedVolumes();
    void AdoptStream(std::unique_ptr<TBxSpanStream> stream);
    std::unique_ptr<TBxSpanStream> NewVolumeStream(const std::u16string& name, int volume);
    void ReadCentralRecords(std::int64_t endPosition);
};

}  // namespace hx
