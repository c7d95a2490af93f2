#include "plugins/boxspill/archive/BxZipTyp.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/percent.h"
#include "platform/text.h"
#include "plugins/boxspill/archive/BxExcept.h"

namespace hx {

namespace {

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) { return std::uint32_t(Le16(p)) | (std::uint32_t(Le16(p + 2)) << 16); }

// The fixed part of a record; what the stream cannot fill keeps the fields' values (the bytes
// past the read stay as they were encoded from the fields).
template <std::size_t N>
struct FixedPart {
    std::uint8_t Bytes[N] = {};
    std::size_t Got = 0;
    void ReadFrom(TStream& stream) {
        while (Got < N) {
            const std::size_t n = stream.Read(Bytes + Got, N - Got);
            if (n == 0) break;
            Got += n;
        }
    }
    // The field at offset when the read reached it, else the old value.
    std::uint16_t U16(std::size_t at, std::uint16_t old) const { return at + 2 <= Got ? Le16(Bytes + at) : old; }
    std::uint32_t U32(std::size_t at, std::uint32_t old) const { return at + 4 <= Got ? Le32(Bytes + at) : old; }
};

// Exactly n bytes of the string; the part the stream cannot fill stays zero.
std::string ReadText(TStream& stream, std::size_t n) {
    std::string text(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const std::size_t r = stream.Read(text.data() + got, n - got);
        if (r == 0) break;
        got += r;
    }
    return text;
}

template <std::size_t N>
void ReadShared(TBxZipFileHeader& h, const FixedPart<N>& f, std::size_t at) {
    h.Signature = f.U32(0, h.Signature);
    h.VersionNeededToExtract = f.U16(at, h.VersionNeededToExtract);
    h.GeneralPurposeBitFlag = f.U16(at + 2, h.GeneralPurposeBitFlag);
    h.CompressionMethodField = f.U16(at + 4, h.CompressionMethodField);
    h.LastModTime = f.U16(at + 6, h.LastModTime);
    h.LastModDate = f.U16(at + 8, h.LastModDate);
    h.Crc32 = f.U32(at + 10, h.Crc32);
    h.CompressedSize = f.U32(at + 14, h.CompressedSize);
    h.UncompressedSize = f.U32(at + 18, h.UncompressedSize);
}

// Directories up to this size (with what follows them) are read into memory in one piece; a
// larger one, which only a damaged end record announces, is read from the file.
constexpr std::int64_t kBxZipDirectoryInMemory = 16 << 20;

bool IsSpannedMarker(std::uint32_t v) { return v == kBxZipSpannedMarker || v == kBxZipSingleSpanMarker; }

// The table's text of code with its "%d" filled in.
std::u16string MessageWithNumber(std::int32_t code, int number) {
    std::u16string text = BxMessageForCode(code);
    const std::size_t at = text.find(u"%d");
    if (at != std::u16string::npos) text.replace(at, 2, Ascii(std::to_string(number)));
    return text;
}

// A task-modal OK/Cancel box without owner; true when the answer is Cancel.
bool AskForVolume(const std::u16string& text, std::int32_t captionCode) {
    return BxVolumePrompt()(text, BxMessageForCode(captionCode), mbOKCancel | mbTaskModal) == idCancel;
}

std::uint32_t ReadMarker(TStream& stream) {
    std::uint8_t b[4] = {};
    stream.SetPosition(0);
    if (stream.Read(b, 4) < 4) return 0;
    return Le32(b);
}

}  // namespace

// --- records -----------------------------------------------------------------------------------

std::uint8_t TBxZipFileHeader::ImplodeDictionary() const {
    if (CompressionMethod() != 6) return 0;
    return (GeneralPurposeBitFlag & 2) ? 2 : 1;
}

std::uint8_t TBxZipFileHeader::ImplodeTreeCount() const {
    if (CompressionMethod() != 6) return 0;
    return (GeneralPurposeBitFlag & 4) ? 3 : 2;
}

void TBxZipLocalFileHeader::ReadFrom(TStream& stream) {
    FixedPart<30> f;
    f.ReadFrom(stream);
    ReadShared(*this, f, 4);
    const std::uint16_t nameLength = f.U16(26, 0), extraLength = f.U16(28, 0);
    FileName = ReadText(stream, nameLength);
    ExtraField.ReadBytes(stream, extraLength);
    if (!IsValid()) throw EBxZipInvalid();
}

void TBxZipDirectoryFileHeader::ReadFrom(TStream& stream) {
    FixedPart<46> f;
    f.ReadFrom(stream);
    Signature = f.U32(0, Signature);
    VersionMadeBy = f.U16(4, VersionMadeBy);
    ReadShared(*this, f, 6);
    const std::uint16_t nameLength = f.U16(28, 0), extraLength = f.U16(30, 0), commentLength = f.U16(32, 0);
    DiskNumberStart = f.U16(34, DiskNumberStart);
    InternalAttributes = f.U16(36, InternalAttributes);
    ExternalAttributes = f.U32(38, ExternalAttributes);
    RelativeOffset = f.U32(42, RelativeOffset);
    FileName = ReadText(stream, nameLength);
    ExtraField.ReadBytes(stream, extraLength);
    FileComment = ReadText(stream, commentLength);
    if (!IsValid()) throw EBxZipInvalid();
}

void TBxZipDirectoryFileFooter::ReadFrom(TStream& stream) {
    FixedPart<22> f;
    f.ReadFrom(stream);
    Signature = f.U32(0, Signature);
    DiskNumber = f.U16(4, DiskNumber);
    DirectoryDisk = f.U16(6, DirectoryDisk);
    DiskEntryCount = f.U16(8, DiskEntryCount);
    EntryCount = f.U16(10, EntryCount);
    DirectorySize = f.U32(12, DirectorySize);
    DirectoryOffset = f.U32(16, DirectoryOffset);
    Comment = ReadText(stream, f.U16(20, 0));
    if (!IsValid()) throw EBxZipInvalid();
}

// --- detection and the end record --------------------------------------------------------------

std::uint8_t DetectZipType(TStream& stream) {
    const std::int64_t kept = stream.Position();
    std::uint8_t answer = 0;
    try {
        if (IsSpannedMarker(ReadMarker(stream))) {
            answer = 2;
        } else if (FindEndOfDirectory(stream) >= 0) {
            TBxZipDirectoryFileFooter footer;
            footer.ReadFrom(stream);
            answer = 1;
        }
    } catch (...) {
        stream.SetPosition(kept);
        throw;
    }
    stream.SetPosition(kept);
    return answer;
}

std::int64_t FindEndOfDirectory(TStream& stream) {
    constexpr std::int64_t kRecord = 22;
    std::int64_t limit = 65536;
    auto* span = dynamic_cast<TBxSpanStream*>(&stream);
    bool keptStay = false;
    if (span) {
        const std::int64_t size = span->Size();
        if (size > 0 && size < limit) limit = size;
        keptStay = span->StayOnVolume;
        span->StayOnVolume = true;
    }
    const std::int64_t start = stream.Position();
    const std::int64_t size = stream.Size();

    // Without an archive comment the record is the last 22 bytes.
    if (size >= kRecord) {
        const std::int64_t quick = stream.Seek(size - kRecord, SeekOrigin::soBeginning);
        std::uint8_t tail[kRecord];
        stream.ReadBuffer(tail, sizeof tail);
        if (Le32(tail) == kBxZipEndSignature && Le16(tail + 20) == 0) {
            stream.SetPosition(quick);
            return quick;
        }
    }

    std::int64_t block = 512, distance = 512;
    // One buffer for the largest block; each pass fills only the block's share of it.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(std::max(limit, block)));
    for (;;) {
        // The last pass starts at the beginning, with the distance still counted from the end.
        const bool last = size - distance <= 0;
        const std::int64_t at = stream.Seek(last ? 0 : size - distance, SeekOrigin::soBeginning);
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(block)) {
            const std::size_t n = stream.Read(buffer.get() + got, static_cast<std::size_t>(block) - got);
            if (n == 0) break;
            got += n;
        }
        if (got < static_cast<std::size_t>(kRecord)) break;
        // The highest candidate whose comment fits behind it; a signature inside a comment that
        // cannot be the record does not hide the real one below it.
        const std::uint8_t* const first = buffer.get();
        const std::uint8_t* const stop = first + got - kRecord + 1;
        std::int64_t found = -1;
        for (const std::uint8_t* p = first; p < stop; ++p) {
            p = static_cast<const std::uint8_t*>(std::memchr(p, 'P', static_cast<std::size_t>(stop - p)));
            if (!p) break;
            const std::int64_t offset = p - first;
            if (Le32(p) == kBxZipEndSignature && Le16(p + 20) <= distance - (offset + kRecord)) found = offset;
        }
        if (found >= 0) {
            stream.SetPosition(at + found);
            return at + found;
        }
        if (last) break;
        if (block < limit) block = std::min(block * 2, limit);
        // Neighbouring blocks share all but one byte of a record, so a record that straddles
        // their seam lies whole in one of them.
        distance += block - (kRecord - 1);
    }
    stream.SetPosition(start);
    if (span) span->StayOnVolume = keptStay;
    return -1;
}

// --- items -------------------------------------------------------------------------------------

bool BxZipHostIsDosCompatible(std::uint8_t host) {
    // MS-DOS and FAT, OS/2 HPFS, Windows NTFS, VFAT.
    return host == 0 || host == 6 || host == 10 || host == 14;
}

void TBxZipItem::ReadFrom(TStream& stream) {
    Central.ReadFrom(stream);
    const std::string& raw = Central.FileName;
    std::u16string name;
    if ((Central.GeneralPurposeBitFlag & 0x800) && IsValidUtf8(raw))
        name = FromUtf8(raw);
    else if ((Central.VersionMadeBy >> 8) == 0)
        name = FromOem(raw);
    else
        name = FromAnsi(raw);
    TBxArchiveItem::SetStoredName(name);
    SetIsFolder(!name.empty() && ((Central.ExternalAttributes & 0x10) || name.back() == u'/' || name.back() == u'\\'));
    SetModTime(Central.LastModTime);
    SetModDate(Central.LastModDate);
    PendingAction = 1;
    Marked = false;
}

std::uint32_t TBxZipItem::WindowsAttributes() const {
    const auto host = static_cast<std::uint8_t>(Central.VersionMadeBy >> 8);
    return BxZipHostIsDosCompatible(host) ? Central.ExternalAttributes : (Central.ExternalAttributes & 0xFFFF);
}

// --- the archive -------------------------------------------------------------------------------

detail::TBxZipStreamOwner::TBxZipStreamOwner(const std::u16string& fileName)
    : Span(std::make_unique<TBxSpanStream>(fileName, BxOnRemovableDrive(fileName))) {}

TBxZipArchive::TBxZipArchive(const std::u16string& fileName)
    : TBxZipStreamOwner(fileName), TBxArchive(*Span, fileName) {
    Watch(*Span);
}

void TBxZipArchive::Watch(TBxSpanStream& stream) {
    ArchiveFiles.Add(stream.Volume());
    stream.OnRequestImage = [this](TBxSpanStream& s, int n, std::u16string& name, bool& abort) {
        RequestSpanVolume(s, n, name, abort);
    };
    stream.OnVolumeOpened = [this](TFileStream& volume) { ArchiveFiles.Add(volume); };
}

std::unique_ptr<TBxSpanStream> TBxZipArchive::NewVolumeStream(const std::u16string& name, int volume) {
    auto stream = std::make_unique<TBxSpanStream>(name, RemovableDrive, volume);
    if (DirectoryEnd.IsValid()) stream->LastVolume = DirectoryEnd.DiskNumber;
    Watch(*stream);
    return stream;
}

// Volumes that are opened later must not be written before they are read. The set's first
// volume may be missing where the archive itself is the first; past that, the set ends at the
// first volume missing.
void TBxZipArchive::RecordNumberedVolumes() {
    for (int disk = 0; disk < DirectoryEnd.DiskNumber; ++disk) {
        std::u16string name = ArchivePath;
        MakeVolumeName(name, static_cast<std::uint32_t>(disk));
        if (!ArchiveFiles.Add(name) && disk > 0) return;
    }
}

void TBxZipArchive::AdoptStream(std::unique_ptr<TBxSpanStream> stream) {
    Span = std::move(stream);
    ArchiveStream = Span.get();
}

void TBxZipArchive::ReadDirectory() {
    NumberedVolumes = false;
    if (Stream().Size() == 0) return;
    const std::uint32_t marker = ReadMarker(Stream());
    RemovableDrive = BxOnRemovableDrive(ArchivePath);

    std::int64_t end;
    OpenedAtFirstVolume = IsSpannedMarker(marker);
    if (OpenedAtFirstVolume) {
        // Opened at the first volume: the end record is on the last one.
        end = RemovableDrive ? -1 : FindEndOfDirectory(Stream());
        while (end == -1) {
            OpenVolume(-1);
            end = FindEndOfDirectory(Stream());
        }
        MultiVolume = true;
    } else {
        end = FindEndOfDirectory(Stream());
        if (end == -1) throw EBxZipInvalid();
    }
    DirectoryEnd.ReadFrom(Stream());
    CurrentDisk = DirectoryEnd.DiskNumber;
    if (DirectoryEnd.DiskNumber > 0) MultiVolume = true;
    NumberedVolumes = MultiVolume && !RemovableDrive;
    if (NumberedVolumes && !OnRequestImage) RecordNumberedVolumes();
    Span->VolumeCount = DirectoryEnd.DiskNumber;
    Span->LastVolume = DirectoryEnd.DiskNumber;
    if (DirectoryEnd.DirectoryDisk > DirectoryEnd.DiskNumber) throw EBxZipInvalid();

    if (DirectoryEnd.DirectoryDisk != DirectoryEnd.DiskNumber) {
        CurrentDisk = DirectoryEnd.DirectoryDisk;
        OpenVolume(CurrentDisk);
    }
    // A directory that starts past the data it should stand in cannot hold announced entries.
    const std::int64_t directoryLimit = DirectoryEnd.DirectoryDisk == DirectoryEnd.DiskNumber ? end : Stream().Size();
    if (DirectoryEnd.EntryCount > 0 && std::int64_t(DirectoryEnd.DirectoryOffset) > directoryLimit)
        throw EBxZipInvalid();
    Stream().Seek(DirectoryEnd.DirectoryOffset, SeekOrigin::soBeginning);
    ReadCentralRecords(end);
}

void TBxZipArchive::ReadCentralRecords(std::int64_t endPosition) {
    // A directory on one volume is read in one piece, with all that follows it, so that records
    // read from memory exactly what they would read from the file.
    TMemoryStream memory;
    const std::int64_t start = Stream().Position();
    const std::int64_t rest = Stream().Size() - start;
    const bool inMemory = !MultiVolume && rest > 0 && rest <= kBxZipDirectoryInMemory;
    if (inMemory) {
        memory.SetSize(rest);
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(rest)) {
            const std::size_t n = Stream().Read(memory.Bytes().data() + got, static_cast<std::size_t>(rest) - got);
            if (n == 0) break;
            got += n;
        }
        memory.SetSize(static_cast<std::int64_t>(got));
    }
    TStream& source = inMemory ? static_cast<TStream&>(memory) : Stream();
    const std::int64_t base = inMemory ? start : 0;

    const int lastDisk = DirectoryEnd.DiskNumber;
    int count = 0;
    for (;;) {
        // Each pass reads a record or moves on by one volume, and the volumes end at the last.
        const int disk = Span->VolumeCount;
        if (disk > lastDisk) throw EBxZipInvalid();
        const std::int64_t pos = base + source.Position();
        if (disk == lastDisk && pos >= endPosition) break;
        if (MultiVolume && pos == Stream().Size()) {
            CurrentDisk = static_cast<std::uint16_t>(disk + 1);
            OpenVolume(CurrentDisk);
            continue;
        }
        auto item = std::make_unique<TBxZipItem>();
        item->ReadFrom(source);
        EntryList.Append(item.release());
        ++count;
        const auto progress = static_cast<std::uint8_t>(
            Percent(count, DirectoryEnd.EntryCount, TPercentRounding::Down, /*whenEmpty=*/100));
        bool abort = false;
        NotifyArchiveProgress(progress, abort);
        if (abort) {
            ArchiveState = TBxArchiveState::stInvalid;
            throw EBxUserAbort();
        }
    }
    if (inMemory) Stream().SetPosition(base + memory.Position());
    CurrentDisk = static_cast<std::uint16_t>(Span->VolumeCount);
    bool ignored = false;
    NotifyArchiveProgress(100, ignored);
    Modified = false;
}

void TBxZipArchive::ExtractItemToFile(int index, const std::u16string& target) {
    if (!ExtractRoutine) throw EBxZipNoExtraction();
    ExtractRoutine(*this, ZipItemAt(index), target);
}

void TBxZipArchive::ExtractItemToStream(int index, TStream& target) {
    if (!StreamExtractRoutine) throw EBxZipNoExtraction();
    StreamExtractRoutine(*this, ZipItemAt(index), target);
}

// --- volumes -----------------------------------------------------------------------------------

void TBxZipArchive::OpenVolume(int disk) {
    bool abort = false;
    std::u16string name = ArchivePath;
    if (RemovableDrive) {
        if (disk >= 0) {
            RequestNthDisk(static_cast<std::uint8_t>(disk + 1), abort);
            if (abort) throw EBxUserAbort();
        }
        AdoptStream(NewVolumeStream(name, disk >= 0 ? disk : 0));
        if (CurrentDisk == 0xFFFF && FindEndOfDirectory(Stream()) == -1) {
            RequestLastDisk(abort);
            if (abort) throw EBxUserAbort();
        }
        return;
    }
    if (OnRequestImage) {
        OnRequestImage(*this, disk, name, abort);
        if (abort) throw EBxUserAbort();
        AdoptStream(NewVolumeStream(name, std::max(disk, 0)));
        return;
    }
    if (disk >= 0) {
        MakeVolumeName(name, static_cast<std::uint32_t>(disk));
        // The archive's own name is the set's last volume, or its first when the file begins
        // with the spanned-set marker.
        if (!FileExists(name) && ((DirectoryEnd.IsValid() && disk == DirectoryEnd.DiskNumber) ||
                                  (OpenedAtFirstVolume && disk == 0)))
            name = ArchivePath;
        if (!FileExists(name)) throw EBxFileNotFound();
        AdoptStream(NewVolumeStream(name, disk));
        return;
    }
    NumberedVolumes = true;
    for (int i = 1; i < 100; ++i) {
        MakeVolumeName(name, static_cast<std::uint32_t>(i));
        if (!FileExists(name)) throw EBxFileNotFound();
        AdoptStream(NewVolumeStream(name, i));
        if (FindEndOfDirectory(Stream()) != -1) {
            CurrentDisk = 0xFFFF;
            return;
        }
    }
    throw EBxFileNotFound();
}

void TBxZipArchive::RequestSpanVolume(TBxSpanStream& sender, int imageNumber, std::u16string& imageName, bool& abort) {
    abort = false;
    if (sender.RemovableMedia) {
        RequestNthDisk(static_cast<std::uint8_t>(imageNumber), abort);
        return;
    }
    if (OnRequestImage) {
        OnRequestImage(*this, imageNumber, imageName, abort);
        return;
    }
    if (NumberedVolumes) {
        MakeVolumeName(imageName, static_cast<std::uint32_t>(imageNumber));
        // The last volume of a split set carries the archive's own name; a missing volume
        // before it stays missing.
        if (!FileExists(imageName) && imageNumber == DirectoryEnd.DiskNumber) {
            const std::u16string upper = ChangeFileExt(imageName, u".ZIP");
            const std::u16string lower = ChangeFileExt(imageName, u".zip");
            imageName = FileExists(upper) || !FileExists(lower) ? upper : lower;
        }
        return;
    }
    abort = AskForVolume(MessageWithNumber(37, imageNumber), 34);
}

void TBxZipArchive::RequestNthDisk(std::uint8_t diskNumber, bool& abort) {
    abort = false;
    if (OnRequestNthDisk) {
        OnRequestNthDisk(diskNumber, abort);
        return;
    }
    abort = AskForVolume(MessageWithNumber(14, diskNumber), 11);
}

void TBxZipArchive::RequestLastDisk(bool& abort) {
    abort = false;
    if (OnRequestLastDisk) {
        OnRequestLastDisk(abort);
        return;
    }
    abort = AskForVolume(BxMessageForCode(12), 11);
}

}  // namespace hx
