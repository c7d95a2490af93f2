/*
 * Detects an archive's type and lets TBxUnZipper extract it through a reader for that format.
 * SetFileName checks the file, opens the matching archive, binds its events to the Relay methods
 * and loads its items. The unzipper then passes folder, options and password settings to the
 * archive and relays its events to its own handlers. An empty name closes the archive.
 */
#include "plugins/boxspill/BxUnZipper.h"

#include "platform/files.h"
#include "platform/stream.h"
#include "platform/text.h"
#include "plugins/boxspill/archive/BxGzTyp.h"
#include "plugins/boxspill/archive/BxSpanStream.h"
#include "plugins/boxspill/archive/BxTarTyp.h"
#include "plugins/boxspill/archive/BxZipExtract.h"
#include "plugins/boxspill/archive/BxZipTyp.h"

namespace hx {

namespace {

// The extension with its dot, ASCII letters upper-cased.
std::u16string UpperExtension(const std::u16string& fileName) {
    // ChangeFileExt with an empty extension gives the name without it, and that length is where
    // the extension starts: data.Zip yields .ZIP.
    return AsciiUpperCase(std::u16string_view(fileName).substr(ChangeFileExt(fileName, u"").size()));
}

TBxArchiveType TypeFromExtension(const std::u16string& fileName) {
    const std::u16string ext = UpperExtension(fileName);
    if (ext == u".ZIP" || ext == u".JAR") return atZip;
    if (ext == u".TAR") return atTar;
    if (ext == u".GZ") return atGzip;
    if (ext == u".TGZ") return atGzippedTar;
    // OpenArchive has no case for a cabinet and throws EBxUnhandledType.
    if (ext == u".CAB") return atCabinet;
    return atUnknown;
}

TBxArchiveType ProbeContent(TStream& stream, TBxArchiveType type) {
    switch (type) {
        case atZip:
            return static_cast<TBxArchiveType>(DetectZipType(stream));
        case atTar:
            // Content that is not tar falls to atUnknown, which OpenArchive refuses.
            return DetectTar(stream) == atTar ? atTar : atUnknown;
        case atGzip:
        case atGzippedTar:
            return static_cast<TBxArchiveType>(DetectGzip(stream));
        default:
            return type;
    }
}

}  // namespace

TBxArchiveType DetectArchiveType(const std::u16string& fileName, TBxArchiveType asserted) {
    // An asserted type wins over the extension. Only the zip, tar and gzip types are checked
    // against content, and a missing or empty file keeps the guess unopened.
    const TBxArchiveType type = asserted == atUnknown ? TypeFromExtension(fileName) : asserted;
    if (type != atZip && type != atTar && type != atGzip && type != atGzippedTar) return type;
    if (!FileExists(fileName) || BxQueryFileSize(fileName) <= 0) return type;
    TFileStream stream(fileName, FileMode::fmOpenRead);
    return ProbeContent(stream, type);
}

TBxUnZipper::TBxUnZipper() = default;

TBxUnZipper::~TBxUnZipper() = default;

void TBxUnZipper::SetFileName(const std::u16string& value) {
    // These checks run before any state changes, so a failure leaves the current archive open.
    if (!value.empty()) {
        if (!FileExists(value)) throw EBxFileNotFound();
        if (BxQueryFileSize(value) <= 0) throw EBxBadStream();
    }
    FileName = value;
    Archive.reset();
    if (!value.empty()) {
        const TBxArchiveType type = DetectArchiveType(value, atUnknown);
        Archive = OpenArchive(value, type);
        try {
            BindArchive();
            Archive->LoadItems();
        } catch (...) {
            Archive.reset();
            throw;
        }
        DetectedType = type;
    }
    RelayChange();
}

std::unique_ptr<TBxArchive> TBxUnZipper::OpenArchive(const std::u16string& fileName, TBxArchiveType type) {
    switch (type) {
        case atZip:
        case atSpannedZip:
        case atSelfExtractingZip:
            return std::make_unique<TBxZipArchive>(fileName);
        case atTar:
            return std::make_unique<TBxTarArchive>(fileName);
        case atGzip:
        case atGzippedTar: {
            auto gzip = std::make_unique<TBxGzipArchive>(fileName);
            gzip->IsGzippedTar = type == atGzippedTar;
            return gzip;
        }
        default:
            throw EBxUnhandledType();
    }
}

void TBxUnZipper::BindArchive() {
    // Pushes the stored folder into the new archive and keeps the form the archive reads back.
    SetBaseDirectory(BaseDirectory);
    Archive->OnArchiveProgress = [this](TBxArchive&, std::uint8_t progress, bool& abort) {
        RelayArchiveProgress(progress, abort);
    };
    Archive->OnArchiveItemProgress = [this](TBxArchive&, TBxArchiveItem* item, std::uint8_t progress, bool& abort) {
        RelayItemProgress(item, progress, abort);
    };
    Archive->OnConfirmProcessItem = [this](TBxArchive&, TBxArchiveItem& item, TBxProcessType type, bool& confirm) {
        RelayConfirmProcessItem(item, type, confirm);
    };
    Archive->OnLoad = [this](TBxArchive&) { RelayLoad(); };
    Archive->OnProcessItemFailure = [this](TBxArchive&, TBxArchiveItem& item, TBxProcessType type,
                                           TBxErrorClass errorClass, std::int32_t errorCode) {
        RelayItemFailure(item, type, errorClass, errorCode);
    };
    // Tar and gzip archives take the options only when they are assigned after opening.
    auto* zip = dynamic_cast<TBxZipArchive*>(Archive.get());
    // Password, retries, the overwrite and password events and the extraction routine are set only
    // on zip archives.
    if (!zip) return;
    zip->Password = Password;
    zip->ExtractOptions = ExtractOptions;
    zip->PasswordRetries = PasswordRetries;
    zip->OnConfirmOverwrite = [this](std::u16string& name, bool& confirm) { RelayConfirmOverwrite(name, confirm); };
    zip->OnNeedPassword = [this](std::string& newPassword) { RelayNeedPassword(newPassword); };
    BxInstallZipExtraction(*zip);
}

void TBxUnZipper::SetBaseDirectory(const std::u16string& value) {
    // Without an archive the value is stored as given, and BindArchive applies it at the next
    // open.
    if (!Archive) {
        BaseDirectory = value;
        return;
    }
    Archive->SetBaseDirectory(value);
    BaseDirectory = Archive->GetBaseDirectory();
}

void TBxUnZipper::SetExtractOptions(TBxExtractOptions value) {
    ExtractOptions = value;
    if (Archive) Archive->ExtractOptions = value;
}

void TBxUnZipper::SetPasswordRetries(std::uint8_t value) {
    PasswordRetries = value;
    if (auto* zip = dynamic_cast<TBxZipArchive*>(Archive.get())) zip->PasswordRetries = value;
}

void TBxUnZipper::ExtractByMask(const std::u16string& mask) {
    if (!Archive) throw EBxNoArchive();
    Archive->ExtractByMask(mask);
}

void TBxUnZipper::ReleaseArchive() {
    // Does nothing when no file is set; otherwise it closes the archive and fires OnChange.
    if (!FileName.empty()) SetFileName(u"");
}

void TBxUnZipper::RelayArchiveProgress(std::uint8_t progress, bool& abort) {
    // abort is reset before the handler runs, so without a handler the work goes on.
    abort = false;
    if (OnArchiveProgress) OnArchiveProgress(*this, progress, abort);
}

void TBxUnZipper::RelayItemProgress(TBxArchiveItem* item, std::uint8_t progress, bool& abort) {
    abort = false;
    if (OnArchiveItemProgress) OnArchiveItemProgress(*this, item, progress, abort);
}

void TBxUnZipper::RelayChange() {
    if (OnChange) OnChange(*this);
}

void TBxUnZipper::RelayConfirmProcessItem(TBxArchiveItem& item, TBxProcessType processType, bool& confirm) {
    // The default is yes, so without a handler every item is processed.
    confirm = true;
    if (OnConfirmProcessItem) OnConfirmProcessItem(*this, item, processType, confirm);
}

void TBxUnZipper::RelayLoad() {
    if (OnLoad) OnLoad(*this);
}

void TBxUnZipper::RelayItemFailure(TBxArchiveItem& item, TBxProcessType processType, TBxErrorClass errorClass,
                                   std::int32_t errorCode) {
    if (OnProcessItemFailure) OnProcessItemFailure(*this, item, processType, errorClass, errorCode);
}

void TBxUnZipper::RelayConfirmOverwrite(std::u16string& name, bool& confirm) {
    confirm = true;
    if (OnConfirmOverwrite) OnConfirmOverwrite(name, confirm);
}

void TBxUnZipper::RelayNeedPassword(std::string& newPassword) {
    if (!OnNeedPassword) return;
    OnNeedPassword(*this, newPassword);
    // The answer is kept in Password, which BindArchive gives the next zip archive opened.
    Password = newPassword;
}

}  // namespace hx
