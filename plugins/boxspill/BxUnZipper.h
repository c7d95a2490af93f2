// The unzipper component: finds out an archive file's type, opens and loads the matching archive,
// hands it the destination folder, the options and its event relays, extracts by mask and releases
// the archive again. It never writes to an archive file that it opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plugins/boxspill/archive/BxArcTyp.h"

namespace hx {

enum TBxArchiveType : std::uint8_t {
    atUnknown = 0,
    atZip = 1,
    atSpannedZip = 2,
    atSelfExtractingZip = 3,
    atTar = 4,
    atGzip = 5,
    atGzippedTar = 6,
    atCabinet = 7,
};

// The type from the extension (asserted 0) or the asserted one, confirmed by the content probe of
// that type when the file exists and is not empty. Never raises for a missing file; read errors
// of a probe pass on.
TBxArchiveType DetectArchiveType(const std::u16string& fileName, TBxArchiveType asserted);

class TBxUnZipper {
public:
    // The component's events carry the component as their sender.
    using TBxArchiveEvent = std::function<void(TBxUnZipper& sender)>;
    using TBxArchiveProgressEvent = std::function<void(TBxUnZipper& sender, std::uint8_t progress, bool& abort)>;
    using TBxArchiveItemProgressEvent =
        std::function<void(TBxUnZipper& sender, TBxArchiveItem* item, std::uint8_t progress, bool& abort)>;
    using TBxArchiveItemConfirmEvent =
        std::function<void(TBxUnZipper& sender, TBxArchiveItem& item, TBxProcessType processType, bool& confirm)>;
    using TBxArchiveItemFailureEvent =
        std::function<void(TBxUnZipper& sender, TBxArchiveItem& item, TBxProcessType processType,
                           TBxErrorClass errorClass, std::int32_t errorCode)>;
    // The password is text of the system ANSI code page.
    using TBxNeedPasswordEvent = std::function<void(TBxUnZipper& sender, std::string& newPassword)>;

    TBxUnZipper();
    ~TBxUnZipper();
    TBxUnZipper(const TBxUnZipper&) = delete;
    TBxUnZipper& operator=(const TBxUnZipper&) = delete;

    // A non-empty name must be an existing, non-empty file (EBxFileNotFound, EBxBadStream, before
    // anything changes). The previous archive is released; a file of a recognised type is opened
    // and loaded, anything else raises EBxUnhandledType. When binding or loading fails the new
    // archive is dropped too: a failed component holds no archive.
    void SetFileName(const std::u16string& value);
    const std::u16string& GetFileName() const { return FileName; }

    // With an archive open the archive tests the folder (EBxNoSuchDirectory) and strips one
    // trailing backslash; without one the value is kept as it stands until the next opening.
    void SetBaseDirectory(const std::u16string& value);
    const std::u16string& GetBaseDirectory() const { return BaseDirectory; }

    void SetExtractOptions(TBxExtractOptions value);
    TBxExtractOptions GetExtractOptions() const { return ExtractOptions; }
    void SetPasswordRetries(std::uint8_t value);
    std::uint8_t GetPasswordRetries() const { return PasswordRetries; }
    void SetPassword(const std::string& value) { Password = value; }
    const std::string& GetPassword() const { return Password; }
    TBxArchiveType GetDetectedType() const { return DetectedType; }
    bool HasArchive() const { return Archive != nullptr; }

    // EBxNoArchive when no archive is open.
    void ExtractByMask(const std::u16string& mask);
    // Closes the archive without writing it.
    void ReleaseArchive();

    TBxArchiveProgressEvent OnArchiveProgress;
    TBxArchiveItemProgressEvent OnArchiveItemProgress;
    TBxArchiveEvent OnChange;
    TBxConfirmOverwriteEvent OnConfirmOverwrite;
    TBxArchiveItemConfirmEvent OnConfirmProcessItem;
    TBxArchiveEvent OnLoad;
    TBxNeedPasswordEvent OnNeedPassword;
    TBxArchiveItemFailureEvent OnProcessItemFailure;

private:
    std::unique_ptr<TBxArchive> OpenArchive(const std::u16string& fileName, TBxArchiveType type);
    void BindArchive();

    void RelayArchiveProgress(std::uint8_t progress, bool& abort);
    void RelayItemProgress(TBxArchiveItem* item, std::uint8_t progress, bool& abort);
    void RelayChange();
    void RelayConfirmProcessItem(TBxArchiveItem& item, TBxProcessType processType, bool& confirm);
    void RelayLoad();
    void RelayItemFailure(TBxArchiveItem& item, TBxProcessType processType, TBxErrorClass errorClass,
                          std::int32_t errorCode);
    void RelayConfirmOverwrite(std::u16string& name, bool& confirm);
    void RelayNeedPassword(std::string& newPassword);

    std::unique_ptr<TBxArchive> Archive;
    std::u16string BaseDirectory;
    std::u16string FileName;
    TBxArchiveType DetectedType = atUnknown;
    std::string Password;
    TBxExtractOptions ExtractOptions{eoCreateDirs};
    std::uint8_t PasswordRetries = 3;
};

}  // namespace hx
