/*
 * Extracts one ZIP entry. ExtractZipEntryToStream moves to the entry's volume and reads its local
 * header. It then wraps the target in a TBxEntryOutput capped at the declared size and hands it to
 * one of three engines, chosen by the local header's method. Each engine returns the CRC-32 of
 * what it produced, which is compared with the item's. ExtractZipEntryToFile runs the same path
 * into a temporary file, then copies that into place with the entry's time and attributes;
 * BxInstallZipExtraction puts both functions into the archive's routine slots.
 */
#include "plugins/boxspill/archive/BxZipExtract.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/percent.h"
#include "plugins/boxspill/archive/BxCrc32.h"
#include "plugins/boxspill/archive/BxCrypt.h"
#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/BxInflate.h"
#include "plugins/boxspill/archive/BxOlderMethods.h"
#include "plugins/boxspill/archive/BxUtils.h"

namespace hx {

namespace {

// An entry whose needed version, read from the low byte, is above this raises EBxZipVersion before
// any data is read.
constexpr std::uint8_t kHighestVersion = 21;
constexpr std::size_t kStoredChunk = 65536;

// Passes at most `limit` bytes on to the target; the rest is counted and dropped.
class TBxEntryOutput : public TStream {
public:
    TBxEntryOutput(TStream& target, std::uint64_t limit) : target_(target), limit_(limit) {}

    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        // written_ never passes limit_, so the subtraction cannot wrap. Example: with limit 10,
        // two writes of 6 pass 6 and then 4, leaving excess 2 and a size of 12.
        const auto pass = static_cast<std::size_t>(std::min<std::uint64_t>(count, limit_ - written_));
        if (pass) {
            target_.WriteBuffer(buffer, pass);
            written_ += pass;
        }
        excess_ += count - pass;
        // The full count is answered as written, so the decoder goes on and the excess shows only
        // through Overran.
        return count;
    }
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
        if (offset != 0 || origin != SeekOrigin::soCurrent)
            throw EAssertionFailed(u"TBxEntryOutput.Seek: the output only grows");
        // Only the position query is allowed, and its answer counts the dropped bytes too.
        return static_cast<std::int64_t>(written_ + excess_);
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(written_ + excess_); }
    void SetSize(std::int64_t) override { throw EAssertionFailed(u"TBxEntryOutput.SetSize: the output only grows"); }

    bool Overran() const { return excess_ > 0; }

private:
    TStream& target_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    std::uint64_t excess_ = 0;
};

// Bundles the archive's password, retry count and prompt for RunWithZipPassword.
TBxPasswordState PasswordState(TBxZipArchive& archive) {
    return {archive.Password, archive.PasswordRetries, archive.OnNeedPassword};
}

// Reported, the data written stays; raised when nobody listens.
void ReportBadCrc(TBxZipArchive& archive, TBxZipItem& item) {
    // When a handler is set, extraction returns normally after the report.
    if (!archive.OnProcessItemFailure) throw EBxZipBadCRC();
    archive.OnProcessItemFailure(archive, item, TBxProcessType::ptExtract, TBxErrorClass::ecBoxspill,
                                 EBxZipBadCRC::kCode);
}

// Each engine returns the CRC-32 of all it wrote, excess included.
std::uint32_t StoredCopy(TBxZipArchive& archive, TBxZipItem& item, TStream& out, std::uint32_t check) {
    TStream& data = archive.ArchiveData();
    const std::uint64_t size = static_cast<std::uint64_t>(item.GetUnpackedSize());
    std::uint64_t left = static_cast<std::uint64_t>(item.GetPackedSize());
    std::uint8_t lastPercent = 0;
    bool abort = false;
    std::uint32_t crc = 0;
    try {
        std::unique_ptr<TBxDfDecryptStream> decrypted;
        // check goes to the decryption stream, and the callback's answer tells RunWithZipPassword
        // whether the password opened the data.
        if (item.GetEncrypted()) {
            auto state = PasswordState(archive);
            RunWithZipPassword(state, [&](const std::string& password) {
                decrypted = std::make_unique<TBxDfDecryptStream>(data, password, check);
                return decrypted->IsValid();
            });
            // The encryption header counts in the packed size but is not data.
            // ExtractZipEntryToStream has already made sure the packed size covers it, so this
            // cannot wrap.
            left -= kBxCryptHeaderSize;
        }
        TStream& source = decrypted ? static_cast<TStream&>(*decrypted) : data;
        // Never past the entry's compressed data; the output stops at its declared size anyway.
        left = std::min(left, size);
        // The buffer holds at least one byte and at most one chunk, so a small or empty entry
        // allocates little.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kStoredChunk, std::max<std::uint64_t>(left, 1))));
        std::uint64_t done = 0;
        while (left > 0 && !abort) {
            const std::size_t n = source.Read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)));
            // A source that runs dry ends the copy early; the shorter CRC then fails the check in
            // the caller.
            if (n == 0) break;
            done += n;
            left -= n;
            // Progress is measured against the unpacked size and reported only when the percent
            // changes. An abort set by the handler still lets this chunk be written and ends the
            // loop at its next test.
            const auto percent = static_cast<std::uint8_t>(Percent(static_cast<std::int64_t>(done), static_cast<std::int64_t>(size), TPercentRounding::HalfEven));
            if (percent != lastPercent) {
                archive.ReportProgress(percent, abort);
                lastPercent = percent;
            }
            crc = BxCrc32(crc, buffer.data(), n);
            out.WriteBuffer(buffer.data(), n);
        }
    } catch (const EBxUserAbort&) {
        // An abort raised during decryption or progress becomes the flag, so the final 100 percent
        // is still reported before the abort is raised again.
        abort = true;
    }
    if (lastPercent < 100) {
        bool ignored = false;
        archive.ReportProgress(100, ignored);
    }
    if (abort) throw EBxUserAbort();
    return crc;
}

std::uint32_t InflateEntry(TBxZipArchive& archive, TBxZipItem& item, TStream& out, std::uint32_t check) {
    TBxDeflateHelper helper;
    // Method 9 uses the same decoder with its Deflate64 option.
    if (item.CompressionMethod() == 9) helper.InflateOptions |= ioDeflate64;
    helper.InputSize = item.GetPackedSize();
    helper.OnInflateProgress = [&archive](int percent) { archive.RelayInflateProgress(percent); };
    // Unencrypted entries are inflated straight from the archive's stream.
    if (!item.GetEncrypted()) return Inflate(archive.ArchiveData(), out, &helper);
    helper.DecryptCheck = check;
    // The front end raises on a wrong password. The catch below turns that into a false answer for
    // RunWithZipPassword, while other failures pass through.
    helper.DecryptFrontEnd = [](TStream& source, const std::string& password, std::uint32_t value) {
        auto stream = std::make_unique<TBxDfDecryptStream>(source, password, value);
        if (!stream->IsValid()) throw EBxInflatePasswordError(u"Invalid password");
        return std::unique_ptr<TStream>(std::move(stream));
    };
    auto state = PasswordState(archive);
    std::uint32_t crc = 0;
    RunWithZipPassword(state, [&](const std::string& password) {
        helper.DecryptPassword = password;
        try {
            crc = Inflate(archive.ArchiveData(), out, &helper);
            return true;
        } catch (const EBxInflatePasswordError&) {
            return false;
        }
    });
    return crc;
}

std::uint32_t OlderMethodEntry(TBxZipArchive& archive, TBxZipItem& item, TStream& out, std::uint32_t check) {
    std::unique_ptr<TBxZDecoder> decoder;
    // Only encrypted entries get a decoder; otherwise the engine receives null.
    if (item.GetEncrypted()) {
        decoder = std::make_unique<TBxZDecoder>(archive.Password, check, archive.ArchiveData());
        decoder->OnNeedPassword = archive.OnNeedPassword;
        decoder->Tries = archive.PasswordRetries;
    }
    TBxUnzipHelper engine(archive.ArchiveData(), decoder.get(), out);
    engine.CompressionMethod = item.CompressionMethod();
    // The engine takes the sizes as 32-bit values.
    engine.UnpackedSize = static_cast<std::uint32_t>(item.GetUnpackedSize());
    engine.PackedSize = static_cast<std::uint32_t>(item.GetPackedSize());
    engine.ImplodeDictionary = item.ImplodeDictionary();
    engine.ImplodeTreeCount = item.ImplodeTreeCount();
    engine.OnProgress = [&archive](std::uint8_t percent, bool& abort) { archive.ReportProgress(percent, abort); };
    return engine.Execute();
}

// Makes the archive's stream stand on the volume where the entry starts.
void StepToVolume(TBxZipArchive& archive, TBxZipItem& item) {
    // An archive on a single volume never changes stream.
    if (!archive.MultiVolume) return;
    const int disk = item.DiskNumberStart();
    if (archive.SpanStream().VolumeCount == disk) return;
    // CurrentDisk is set first because OpenVolume reads it on removable drives.
    archive.CurrentDisk = static_cast<std::uint16_t>(disk);
    archive.OpenVolume(disk);
}

// Copies the temporary file, still open, to fileName and stamps time and attributes through
// the target's handle before it is closed. A target that cannot be opened, or that is one of the
// archive's files, stays as it was; one that fails after it was opened is removed, for it no
// longer holds what it held.
void CopyOutOfTemporaryFile(TBxZipArchive& archive, TBxTempFileStream& temp, const std::u16string& fileName,
                            std::uint32_t dosDateTime, std::uint32_t attributes) {
    const auto failed = [&] { return EBxException(u"Error Moving File " + temp.FilePath + u" to " + fileName); };
    std::unique_ptr<TFileStream> target;
    try {
        // A target that cannot be created is reported without touching any file.
        target = archive.CreateTargetFile(fileName);
    } catch (const EStreamError&) {
        throw failed();
    }
    try {
        const std::int64_t size = temp.Size();
        // The extraction left the position at the end, and the copy must start from the first
        // byte.
        temp.SetPosition(0);
        if (size > 0) target->CopyFrom(temp, size);
    } catch (const EStreamError&) {
        // The handle is closed before the file is removed.
        target.reset();
        RemoveFile(fileName);
        throw failed();
    }
    // The file is stamped through the still open handle; the target closes when the function
    // returns.
    StampOpenFile(*target, dosDateTime, attributes);
}

}  // namespace

// The base constructor creates the file before FilePath is set from its name.
TBxTempFileStream::TBxTempFileStream() : TFileStream(TNewTemporaryFile{BxTempFolder(), u"VMS"}), FilePath(FileName()) {}

void ExtractZipEntryToStream(TBxZipArchive& archive, TBxZipItem& item, TStream& target) {
    if ((item.VersionNeededToExtract() & 0xFF) > kHighestVersion) throw EBxZipVersion();
    StepToVolume(archive, item);

    TStream& data = archive.ArchiveData();
    // The local header is read first, and reading it leaves the stream at the entry's data, past
    // its name and extra field. Every engine starts reading there.
    data.Seek(item.RelativeOffset(), SeekOrigin::soBeginning);
    TBxZipLocalFileHeader local;
    local.ReadFrom(data);
    // With a data descriptor the CRC is not known before the data: the time stands in for it.
    const std::uint32_t check =
        (local.GeneralPurposeBitFlag & 8) ? std::uint32_t(local.LastModTime) << 16 : item.GetCrc();
    // An encrypted entry shorter than its encryption header fails here, before any byte reaches
    // the target.
    if (item.GetEncrypted() && item.GetPackedSize() < static_cast<std::int64_t>(kBxCryptHeaderSize))
        throw EBxReadError();

    // The cap is the declared unpacked size; anything past it only marks the output as overrun.
    TBxEntryOutput out(target, static_cast<std::uint64_t>(item.GetUnpackedSize()));
    std::uint32_t crc;
    // The local header's method picks the engine, and every method other than 0, 8 and 9 goes to
    // the older-method engine.
    switch (local.CompressionMethod()) {
        case 0: crc = StoredCopy(archive, item, out, check); break;
        case 8:
        case 9: crc = InflateEntry(archive, item, out, check); break;
        default: crc = OlderMethodEntry(archive, item, out, check); break;
    }
    // An overrun fails even when the CRC matches, since the CRC covers the dropped bytes and the
    // target does not hold them.
    if (crc != item.GetCrc() || out.Overran()) ReportBadCrc(archive, item);
}

void ExtractZipEntryToFile(TBxZipArchive& archive, TBxZipItem& item, const std::u16string& fileName) {
    if (item.GetIsFolder()) {
        // A folder cannot be opened as a file: only its attributes apply.
        BxApplyFileAttributes(fileName, item.WindowsAttributes());
        return;
    }
    TBxTempFileStream temp;
    try {
        ExtractZipEntryToStream(archive, item, temp);
    } catch (const EBxUserAbort&) {
        archive.Invalidate();
        throw;
    }
    // Only an entry that was fully extracted, or whose bad CRC went to a handler, gets this far to
    // be copied out.
    CopyOutOfTemporaryFile(archive, temp, fileName, item.DosDateTime(), item.WindowsAttributes());
}

void BxInstallZipExtraction(TBxZipArchive& archive) {
    // Until these slots are set, ExtractItemToFile and ExtractItemToStream raise
    // EBxZipNoExtraction.
    archive.ExtractRoutine = ExtractZipEntryToFile;
    archive.StreamExtractRoutine = ExtractZipEntryToStream;
}

}  // namespace hx
