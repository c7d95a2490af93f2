// The whole unpack path on one fuzzed file: type detection, opening, loading and extraction to
// files below a fresh folder. The first byte picks the extension; a password request is answered
// "x" (the encrypted seeds use it). Whatever the content, nothing may appear outside that folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/scratch.h"
#include "platform/posix/native_path.h"
#include "plugins/boxspill/BxUnZipper.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder of this process holds the sandbox and, beside it, the temporary folder of
// the extraction. Both go when the process ends.
struct TScratch {
    TScratch() {
        fs::create_directories(Temp);
        ::setenv("TMPDIR", Temp.c_str(), 1);
    }
    const hx::fuzz::TScratchFolder Folder{"hx-unzipper-fuzz"};
    const fs::path Sandbox = Folder.Path / "sandbox", Temp = Folder.Path / "tmp";
};

const TScratch& Scratch() {
    static const TScratch scratch;
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kExtensions[] = {".zip", ".tar", ".gz", ".tgz"};
    const fs::path& sandbox = Scratch().Sandbox;
    const fs::path archive = sandbox / (std::string("input") + kExtensions[data[0] % 4]);
    // Deep enough that a name climbing a few folders up still lands inside the sandbox, where
    // the check below sees it.
    const fs::path out = sandbox / "1" / "2" / "3" / "out";
    fs::create_directories(out);
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), size - 1);

    hx::TBxUnZipper unzipper;
    unzipper.OnNeedPassword = [](hx::TBxUnZipper&, std::string& password) { password = "x"; };
    try {
        unzipper.SetFileName(hx::posix::WindowsPath(archive.string()));
        unzipper.SetBaseDirectory(hx::posix::WindowsPath(out.string()));
        unzipper.SetExtractOptions({hx::eoCreateDirs, hx::eoRestorePath});
        unzipper.ExtractByMask(u"*.*");
    } catch (const std::exception&) {
    }
    unzipper.ReleaseArchive();

    for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == out) {
            it.disable_recursion_pending();
            continue;
        }
        const bool onTheWayToOut = out.string().starts_with(it->path().string() + "/");
        if (it->path() != archive && !onTheWayToOut) std::abort();
    }
    // The temporary files of the extraction are gone, whatever happened.
    if (!fs::is_empty(Scratch().Temp)) std::abort();
    // The folders down to out stay for the next input: on some disks each folder removed waits for
    // the device.
    fs::remove(archive);
    for (const auto& entry : fs::directory_iterator(out)) fs::remove_all(entry.path());
    return 0;
}
