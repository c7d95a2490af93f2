// The unpacker plug-in: registers one handler for its four masks and, for each archive Hoardex
// hands it, extracts every entry below the destination folder through the unzipper component,
// relaying progress, password requests and failed entries to Hoardex's callbacks, and then names
// the further volume files that lie beside the archive.
#include <string>

#include "platform/settings.h"
#include "platform/text.h"
#include "plugins/boxspill/BoxSpillVolumes.h"
#include "plugins/boxspill/BxUnZipper.h"
#include "contract/HXPluginDefs.h"
#include "contract/PluginModule.h"

namespace hx {

const TPluginIdentity PluginIdentity = {
    u"UnZIP plugin",
    pkUnpacker,
    u"This is the default unzip plugin. Unpack the *.zip, *.gz, *.tgz *.tar files.",
    u"Vellmoor",
    u"1.0.0.0",
    u"2010-04-16",
    true,
    nullptr,
};

PText PluginWebSite() {
    static const std::u16string site = Setting("boxspill", "WebSite", HX_DEFAULT_BOXSPILL_WEBSITE);
    return site.c_str();
}

namespace {

TReportUnpackError ReportUnpackError = nullptr;
TAskPassword AskPassword = nullptr;
TReportProgress ReportProgress = nullptr;
TReportVolumeFile ReportVolumeFile = nullptr;
// Hoardex's value for the running unpack; one unpack runs at a time.
TSlot UnpackContext = 0;

constexpr PText kUnpackError = u"Unpack error!";

void ReportError(std::int32_t code) { ReportUnpackError(UnpackContext, code, kUnpackError); }

// Turns the unzipper's events into Hoardex's callbacks.
class TUnPackHelperClass {
public:
    void HandleArchiveProgress(TBxUnZipper&, std::uint8_t progress, bool&) {
        ReportProgress(UnpackContext, u"", progress, 100);
    }

    // An existing file is always replaced; Hoardex is not asked.
    void HandleConfirmOverwrite(std::u16string&, bool& confirm) { confirm = true; }

    // The password travels as ANSI text inside the reader and as UTF-16 across the boundary.
    // Hoardex keeps the text it points the variable at, so it is copied at once.
    void HandleNeedPassword(TBxUnZipper&, std::string& newPassword) {
        const std::u16string current = FromAnsi(newPassword);
        PText answer = current.c_str();
        AskPassword(UnpackContext, &answer);
        newPassword = ToAnsi(answer ? std::u16string_view(answer) : std::u16string_view());
    }

    void HandleItemFailure(TBxUnZipper&, TBxArchiveItem&, TBxProcessType, TBxErrorClass, std::int32_t errorCode) {
        ReportError(errorCode);
    }
};

bool ContainsMissingMarker(const std::u16string& path) {
    return AsciiLowerCase(path).find(u".zip-missing") != std::u16string::npos;
}

void Unpack(const std::u16string& archiveName, const std::u16string& destination) {
    TUnPackHelperClass helper;
    TBxUnZipper unzipper;
    using namespace std::placeholders;
    unzipper.OnArchiveProgress = std::bind(&TUnPackHelperClass::HandleArchiveProgress, &helper, _1, _2, _3);
    unzipper.OnConfirmOverwrite = std::bind(&TUnPackHelperClass::HandleConfirmOverwrite, &helper, _1, _2);
    unzipper.OnNeedPassword = std::bind(&TUnPackHelperClass::HandleNeedPassword, &helper, _1, _2);
    unzipper.OnProcessItemFailure =
        std::bind(&TUnPackHelperClass::HandleItemFailure, &helper, _1, _2, _3, _4, _5);
    unzipper.SetFileName(archiveName);
    // An empty destination would make every target relative to the current folder.
    if (destination.empty()) throw EBxNoSuchDirectory();
    unzipper.SetBaseDirectory(destination);
    unzipper.SetExtractOptions({eoCreateDirs, eoRestorePath});
    unzipper.ExtractByMask(u"*.*");
    unzipper.ReleaseArchive();
}

TSlot HX_STDCALL UnpackHandler(TSlot context, PText archiveName, PText destination) {
    const std::u16string archive = archiveName ? archiveName : u"";
    if (ContainsMissingMarker(archive)) return 1;
    UnpackContext = context;
    // Nothing may unwind into Hoardex: a failure that ends the unpack is reported like a failed
    // entry, with its code, and no volume file follows.
    try {
        Unpack(archive, destination ? destination : u"");
        for (const std::u16string& volume : FurtherVolumeFiles(archive))
            ReportVolumeFile(UnpackContext, volume.c_str());
    } catch (const std::exception& e) {
        ReportError(BxClassifyException(e).ErrorCode);
    } catch (...) {
        ReportError(0);
    }
    return 1;
}

}  // namespace
}  // namespace hx

using namespace hx;

extern "C" TSlot HX_STDCALL PluginRegUnPackFunctions(const TUnpackFunctions* functions) {
    ReportUnpackError = functions->ReportUnpackError;
    AskPassword = functions->AskPassword;
    ReportProgress = functions->ReportProgress;
    ReportVolumeFile = functions->ReportVolumeFile;
    TSlot result = 0;
    for (PText mask : {u"*.zip", u"*.gz", u"*.tgz", u"*.tar"})
        result = functions->RegisterUnpackFunction(HostHandle, mask, 1, &UnpackHandler);
    return result;
}
